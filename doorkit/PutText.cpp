#include "PutText.h"

#include "Machine.h"

namespace doorkit {

void putText(int column, int row, std::string_view text, uint8_t attribute) {
    platform::Screen& screen = platform::machine().screen();
    platform::Screen::Batch piece(screen);
    // Cells follow one another row after row, as in screen memory.
    int64_t cell = int64_t(row - 1) * platform::Screen::Cols + (column - 1);
    for (unsigned char ch : text) {
        if (cell >= 0 && cell < int64_t(platform::Screen::Cols) * platform::Screen::Rows)
            screen.putCell(int(cell % platform::Screen::Cols) + 1, int(cell / platform::Screen::Cols) + 1, ch,
                           attribute);
        ++cell;
    }
}

}  // namespace doorkit
