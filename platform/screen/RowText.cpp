/*
 * Turns rows of cells into UTF-8 lines and attribute runs, keeping no state. Text dumps go row by
 * row through plainLine, which finds the trimmed length with textEnd and hands that many cells to
 * plainText.
 */
#include "RowText.h"

#include <cstdio>

#include "Cp437.h"

namespace platform {

std::string plainText(const Cell* cells, int count) {
    std::string text;
    for (int col = 0; col < count; ++col) text += cp437ToUtf8(plainChar(cells[col].ch));
    return text;
}

int textEnd(const Cell* cells, int cols) {
    int end = cols;
    while (end > 0 && blankText(cells[end - 1])) --end;
    return end;
}

std::string plainLine(const Cell* cells, int cols) { return plainText(cells, textEnd(cells, cols)); }

std::string rowText(const Screen& s, int row) { return plainLine(rowOf(s, row), s.cols()); }

std::string dumpText(const Screen& s) {
    std::string out;
    for (int r = 1; r <= Screen::Rows; ++r) out += rowText(s, r) + "\n";
    return out;
}

std::string attributeRuns(const Cell* cells, int cols) {
    std::string out;
    char buf[32];
    int start = 0;
    for (int c = 1; c <= cols; ++c) {
        uint8_t a = cells[c - 1].attr;
        // Testing c == cols first closes the last run and keeps the cell past the row from being
        // read. Columns are zero-based and inclusive, so a single differing cell at column 3
        // prints as 3-3.
        if (c == cols || cells[c].attr != a) {
            std::snprintf(buf, sizeof buf, "%s%d-%d:%02X", start == 0 ? "" : " ", start, c - 1, a);
            out += buf;
            start = c;
        }
    }
    return out;
}

std::string dumpAttributes(const Screen& s) {
    std::string out;
    for (int r = 1; r <= Screen::Rows; ++r)
        out += "r" + std::to_string(r) + " " + attributeRuns(rowOf(s, r), s.cols()) + "\n";
    return out;
}

}  // namespace platform
