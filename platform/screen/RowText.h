// A row of cells as plain text, for the presenters that send no escape codes: CP437 as
// UTF-8, the blank codes (0 and 255) as spaces.
#pragma once

#include <string>

#include "Screen.h"

namespace platform {

constexpr uint8_t plainChar(uint8_t ch) { return ch == 0 || ch == 255 ? ' ' : ch; }
constexpr bool blankText(Cell c) { return plainChar(c.ch) == ' '; }
// The columns up to the last non-blank of a row's cols cells.
int textEnd(const Cell* cells, int cols);
// The first count cells.
std::string plainText(const Cell* cells, int count);
// A whole row of cols cells, trailing blanks trimmed.
std::string plainLine(const Cell* cells, int cols);
inline const Cell* rowOf(const Screen& s, int row) { return s.row(row); }

}  // namespace platform
