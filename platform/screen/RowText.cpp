#include "RowText.h"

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

}  // namespace platform
