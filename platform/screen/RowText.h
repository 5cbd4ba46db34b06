// The screen's rows as text: for the presenters that send no escape codes, and the golden
// dumps the tests compare.
#pragma once

#include <string>

#include "Screen.h"

namespace platform {

// A blank cell: a space, or 0 or 255, the codes the PC drew as empty as a space. Every
// text form of the screen (its dumps, the transcript, the line stream, the terminal)
// shows each as a space and trims them at a row's end.
constexpr bool blankCode(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }
constexpr uint8_t plainChar(uint8_t ch) { return blankCode(ch) ? ' ' : ch; }
constexpr bool blankText(Cell c) { return blankCode(c.ch); }
// The columns up to the last non-blank of a row's cols cells.
int textEnd(const Cell* cells, int cols);
// The first count cells, CP437 as UTF-8.
std::string plainText(const Cell* cells, int count);
// A whole row of cols cells, trailing blanks trimmed.
std::string plainLine(const Cell* cells, int cols = Screen::Cols);
inline const Cell* rowOf(const Screen& s, int row) { return s.row(row); }

// Golden dumps: one row, or all 25 ended by "\n", as plainLine gives them; attributes as
// runs, "0-4:1F 5-79:07" for a row's cells, "r1 0-4:1F ..." for each of the screen's rows.
std::string rowText(const Screen& s, int row);
std::string dumpText(const Screen& s);
std::string attributeRuns(const Cell* cells, int cols = Screen::Cols);
std::string dumpAttributes(const Screen& s);

}  // namespace platform
