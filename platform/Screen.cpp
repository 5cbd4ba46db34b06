/*
 * Keeps a grid of character and attribute cells with a cursor and a text window, and applies
 * output bytes to it. Text goes through teletype, which acts on control codes or stores a cell and
 * lets advance move on; a line feed at the window's bottom ends in scrollWindowUp. When the window
 * is the whole screen, the row scrolled off is saved in a ring that scrolledRow reads. Columns and
 * rows count from 1, and changes_ goes up when cells are written, not when the cursor merely
 * moves.
 */
#include "Screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "Cp437.h"

namespace platform {

namespace {
int index(int col, int row) { return (row - 1) * Screen::Cols + (col - 1); }
}  // namespace

Screen::Screen() { cells_.fill(Cell{}); }

void Screen::setWindow(int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > Cols || bottom > Rows || left > right || top > bottom) return;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    curCol_ = left_;
    curRow_ = top_;
}

// Coordinates are relative to the window: with columns 10 to 20, x = 11 lands on column 20, while
// x = 12 is ignored and the cursor stays.
void Screen::gotoXY(int x, int y) {
    int col = left_ + x - 1;
    int row = top_ + y - 1;
    if (x < 1 || y < 1 || col > right_ || row > bottom_) return;
    curCol_ = col;
    curRow_ = row;
}

// Ignores the window, so the cursor may end up outside it.
void Screen::setCursorAbsolute(int col, int row) {
    curCol_ = std::clamp(col, 1, Cols);
    curRow_ = std::clamp(row, 1, Rows);
}

void Screen::clearWindow() {
    for (int r = top_; r <= bottom_; ++r)
        for (int c = left_; c <= right_; ++c) cells_[index(c, r)] = Cell{' ', attr_};
    ++changes_;
    curCol_ = left_;
    curRow_ = top_;
}

void Screen::clearToEndOfLine() {
    for (int c = curCol_; c <= right_; ++c) cells_[index(c, curRow_)] = Cell{' ', attr_};
    ++changes_;
}

const Cell* Screen::scrolledRow(uint64_t n) const {
    // The first test must come first: the subtraction is unsigned and would wrap for a row not yet
    // scrolled. Rows more than ScrollStore back have been overwritten.
    if (n >= fullScrolls_ || fullScrolls_ - n > ScrollStore || store_.empty()) return nullptr;
    return &store_[(n % ScrollStore) * Cols];
}

void Screen::scrollWindowUp() {
    if (left_ == 1 && top_ == 1 && right_ == Cols && bottom_ == Rows) {
        // Called before the copy below reuses the slot of the oldest row, the last moment at which
        // that row can still be read.
        if (fullScrolls_ - taken_ >= ScrollStore && onScrollStoreFull) onScrollStoreFull();
        if (store_.empty()) store_.resize(static_cast<size_t>(ScrollStore) * Cols);
        std::copy_n(cells_.begin(), Cols, store_.begin() + static_cast<ptrdiff_t>((fullScrolls_ % ScrollStore) * Cols));
    }
    ++changes_;
    // Goes from the top down, so each row is copied before it is overwritten.
    for (int r = top_; r < bottom_; ++r)
        for (int c = left_; c <= right_; ++c) cells_[index(c, r)] = cells_[index(c, r + 1)];
    for (int c = left_; c <= right_; ++c) cells_[index(c, bottom_)] = Cell{' ', attr_};
    // Counted last, because the old count is the number of the row just stored and picks its slot.
    if (left_ == 1 && top_ == 1 && right_ == Cols && bottom_ == Rows) ++fullScrolls_;
}

void Screen::lineFeed() {
    // Told before anything moves, so the listener still finds the finished row at curRow_.
    if (onLineFeed) onLineFeed(curRow_);
    if (curRow_ < bottom_)
        ++curRow_;
    else
        scrollWindowUp();
}

// Wrap is immediate: writing the window's last column moves the cursor to the next row.
void Screen::advance() {
    if (curCol_ < right_) {
        ++curCol_;
        return;
    }
    curCol_ = left_;
    lineFeed();
}

void Screen::teletype(uint8_t ch) {
    switch (ch) {
    case 7:
        if (onBell) onBell();
        return;
    case 8:
        if (curCol_ > left_) --curCol_;
        return;
    case 10:
        lineFeed();
        return;
    case 13:
        curCol_ = left_;
        return;
    default:
        cells_[index(curCol_, curRow_)] = Cell{ch, attr_};
        ++changes_;
        advance();
    }
}

void Screen::write(std::string_view text) {
    for (unsigned char c : text) teletype(c);
    wrote();
}

void Screen::lineEnd() {
    teletype(13);
    teletype(10);
}

void Screen::putCell(int col, int row, uint8_t ch, uint8_t attr) {
    if (col < 1 || col > Cols || row < 1 || row > Rows) return;
    cells_[index(col, row)] = Cell{ch, attr};
    ++changes_;
}

Cell Screen::cell(int col, int row) const {
    if (col < 1 || col > Cols || row < 1 || row > Rows) return Cell{};
    return cells_[index(col, row)];
}

std::string Screen::rowText(int row) const {
    std::string line;
    int last = 0;
    for (int c = 1; c <= Cols; ++c) {
        uint8_t ch = cells_[index(c, row)].ch;
        // Code 255 counts as text here, so it is not trimmed from the end.
        if (ch != ' ' && ch != 0) last = c;
    }
    for (int c = 1; c <= last; ++c) line += cp437ToUtf8(cells_[index(c, row)].ch);
    return line;
}

std::string Screen::dumpText() const {
    std::string out;
    for (int r = 1; r <= Rows; ++r) out += rowText(r) + "\n";
    return out;
}

std::string Screen::dumpAttributes() const {
    std::string out;
    char buf[32];
    for (int r = 1; r <= Rows; ++r) {
        std::snprintf(buf, sizeof buf, "r%d", r);
        out += buf;
        int start = 0;
        for (int c = 1; c <= Cols; ++c) {
            uint8_t a = cells_[index(c, r)].attr;
            // The last column always closes a run, which also keeps c + 1 inside the row. Printed
            // columns count from 0: 40 cells of 07 and 40 of 1F in an 80-column row give " 0-39:07
            // 40-79:1F".
            if (c == Cols || cells_[index(c + 1, r)].attr != a) {
                std::snprintf(buf, sizeof buf, " %d-%d:%02X", start, c - 1, a);
                out += buf;
                start = c;
            }
        }
        out += "\n";
    }
    return out;
}

}  // namespace platform
