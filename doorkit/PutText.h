// Text written straight into screen cells, as into screen memory.
#pragma once

#include <cstdint>
#include <string_view>

namespace doorkit {

// Writes straight into screen cells from (column, row), going on at column 1 of the next
// row past column 80; cells outside the 25 rows are not written. Cursor and window are
// neither used nor moved; every code is a glyph.
void putText(int column, int row, std::string_view text, uint8_t attribute);

}  // namespace doorkit
