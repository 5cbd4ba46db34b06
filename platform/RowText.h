// A row of cells as plain text, for the presenters that send no escape codes: CP437 as
// UTF-8, the blank codes (0 and 255) as spaces.
#pragma once

#include <string>

#include "Screen.h"

namespace platform {

constexpr bool blankText(Cell c) { return c.ch == ' ' || c.ch == 0 || c.ch == 255; }
// The first count cells.
std::string plainText(const Cell* cells, int count);
// A whole row, trailing blanks trimmed.
std::string plainLine(const Cell* cells);
inline const Cell* rowOf(const Screen& s, int row) { return &s.cells()[(row - 1) * Screen::Cols]; }

}  // namespace platform
