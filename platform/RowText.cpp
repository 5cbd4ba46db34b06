/*
 * Turns screen cells into UTF-8 text for output without colours or cursor moves.
 */
#include "RowText.h"

#include "Cp437.h"

namespace platform {

std::string plainText(const Cell* cells, int count) {
    std::string text;
    for (int col = 1; col <= count; ++col) {
        uint8_t ch = cells[col - 1].ch;
        text += cp437ToUtf8(ch == 0 || ch == 255 ? uint8_t(' ') : ch);
    }
    return text;
}

std::string plainLine(const Cell* cells) {
    // A row of nothing but blanks ends at 0 and gives an empty string.
    int end = Screen::Cols;
    while (end > 0 && blankText(cells[end - 1])) --end;
    return plainText(cells, end);
}

}  // namespace platform
