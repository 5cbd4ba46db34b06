/*
 * Keeps a grid of character and attribute cells, with a window and a cursor, inside a longer tape
 * of rows. Typed bytes go through put to advance, which wraps at the window's right edge and lets
 * lineFeed move down or scroll. Code that changes cells raises changes_, and the public operation
 * around it ends in done(), which decides whether the observer is told. Erasures and scrolls are
 * announced before the cells change, so the observer can still see the old ones.
 */
#include "Screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "Cp437.h"
#include "RowText.h"

namespace platform {

namespace {
// Four cells to a store: the compiler fills two-byte cells one at a time otherwise.
void fillRun(Cell* at, size_t n, Cell c) {
    static_assert(sizeof(Cell) == 2);
    // The character sits in the low byte and the attribute above it, matching Cell's layout on a
    // little-endian machine. A space in attribute 7 is 0x0720, repeated four times.
    const uint64_t four = (static_cast<uint64_t>(c.ch) | static_cast<uint64_t>(c.attr) << 8) * 0x0001000100010001ULL;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) std::memcpy(static_cast<void*>(at + i), &four, sizeof four);
    for (; i < n; ++i) at[i] = c;
}
}  // namespace

// cols_ is declared before tape_ and right_, so both see the clamped width. At 80 columns the tape
// has 89 * 80 + 16 = 7136 cells.
Screen::Screen(int cols)
    : cols_(std::clamp(cols, MinCols, MaxCols)), tape_(static_cast<size_t>(TapeRows) * cols_ + TapeSlack), right_(cols_) {}

void Screen::setWindow(int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > cols_ || bottom > Rows || left > right || top > bottom) return;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    curCol_ = left_;
    curRow_ = top_;
    reach(curRow_);
}

void Screen::gotoXY(int x, int y) {
    int col = left_ + x - 1;
    int row = top_ + y - 1;
    if (x < 1 || y < 1 || col > right_ || row > bottom_) return;
    curCol_ = col;
    curRow_ = row;
    reach(curRow_);
}

void Screen::setCursorAbsolute(int col, int row) {
    curCol_ = std::clamp(col, 1, cols_);
    curRow_ = std::clamp(row, 1, Rows);
    reach(curRow_);
}

void Screen::clearWindow() {
    if (observer_)
        for (int r = top_; r <= bottom_; ++r) observer_->cellsErasing(left_, r, right_ - left_ + 1);
    for (int r = top_; r <= bottom_; ++r)
        for (int c = left_; c <= right_; ++c) grid()[index(c, r)] = Cell{' ', attr_};
    ++changes_;
    curCol_ = left_;
    curRow_ = top_;
    done();
}

void Screen::clearToEndOfLine() {
    // setCursorAbsolute can leave the cursor right of the window; then nothing is erased or
    // announced.
    if (observer_ && curCol_ <= right_) observer_->cellsErasing(curCol_, curRow_, right_ - curCol_ + 1);
    for (int c = curCol_; c <= right_; ++c) grid()[index(c, curRow_)] = Cell{' ', attr_};
    ++changes_;
    done();
}

const Cell* Screen::scrolledRow(uint64_t n) const {
    // With 600 rows scrolled off, rows 88 to 599 can be had; row 87 has been overwritten by row
    // 599 in the ring.
    if (n >= offTop_ || offTop_ - n > ScrollStore || store_.empty()) return nullptr;
    return &store_[(n % ScrollStore) * cols_];
}

void Screen::scrollWindowUp() {
    scrollUp();
    reach(curRow_);
    done();
}

// Moves the window's rows up by one without touching the cursor or calling done(), which is left
// to the public callers.
void Screen::scrollUp() {
    if (observer_) observer_->windowScrolling();
    // Row 1 of a full-width window leaves the screen; any other window's top row stays
    // on it (below rows above the window, or beside columns outside it).
    const bool offTop = left_ == 1 && top_ == 1 && right_ == cols_;
    if (offTop) {
        if (store_.empty()) store_.resize(static_cast<size_t>(ScrollStore) * cols_);
        auto kept = store_.begin() + static_cast<ptrdiff_t>((offTop_ % ScrollStore) * cols_);
        std::copy_n(grid(), cols_, kept);
        if (observer_) observer_->rowScrolledOff(&*kept);
    }
    ++changes_;
    const size_t width = static_cast<size_t>(right_ - left_ + 1);
    if (offTop) {
        // Goes back to the tape's start when one more row would not fit. At 80 columns first_ can
        // advance 64 times before this copy is needed.
        if (first_ + (Rows + 1) * cols_ > tape_.size() - TapeSlack) {
            std::memmove(tape_.data(), grid(), sizeof(Cell) * Rows * cols_);
            first_ = 0;
        }
        // Every row now reads one higher, so with bottom_ at 24 the old row 25 shows as row 24 and
        // is copied back down before row 24 is blanked.
        first_ += cols_;
        // Rows below the window (a status line) stay where they were on the screen.
        if (bottom_ < Rows)
            std::memmove(&grid()[index(1, bottom_ + 1)], &grid()[index(1, bottom_)],
                         static_cast<size_t>(Rows - bottom_) * cols_ * sizeof(Cell));
    } else if (width == static_cast<size_t>(cols_)) {
        // Whole rows lie one after the other: one move for the lot.
        std::memmove(&grid()[index(1, top_)], &grid()[index(1, top_ + 1)],
                     static_cast<size_t>(bottom_ - top_) * cols_ * sizeof(Cell));
    } else {
        // Top to bottom, so each row is copied before it is overwritten.
        for (int r = top_; r < bottom_; ++r)
            std::memmove(&grid()[index(left_, r)], &grid()[index(left_, r + 1)], width * sizeof(Cell));
    }
    // Needed after the tape moves on too, since the row that comes into view may hold old cells.
    fillRun(&grid()[index(left_, bottom_)], width, Cell{' ', attr_});
    // Raised only now, because the departing row's number, and so its ring slot, was the old
    // count.
    if (offTop) ++offTop_;
    if (offTop && bottom_ == Rows) ++fullScrolls_;
}

// A cursor on or below the window's last row stays on its row while the window scrolls.
void Screen::lineFeed() {
    if (observer_) observer_->lineLeft(curRow_);
    if (curRow_ < bottom_)
        ++curRow_;
    else
        scrollUp();
    reach(curRow_);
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
    teletypeByte(ch);
    done();
}

// Leaves done() to the caller, so lineEnd reports its two bytes together.
void Screen::teletypeByte(uint8_t ch) {
    switch (ch) {
    case 7:
        if (observer_) observer_->bellRung();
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
        put(ch);
    }
}

void Screen::glyph(uint8_t ch) {
    put(ch);
    done();
}

void Screen::put(uint8_t ch) {
    grid()[index(curCol_, curRow_)] = Cell{ch, attr_};
    ++changes_;
    advance();
}

void Screen::write(std::string_view text) {
    // Holds back the report each teletype call would make until the whole text is written, unless
    // ScrollStore rows are waiting to be taken.
    Batch piece(*this);
    for (unsigned char c : text) teletype(c);
}

void Screen::lineEnd() {
    teletypeByte(13);
    teletypeByte(10);
    done();
}

void Screen::fillCells(int col, int row, int count, Cell c) {
    if (col < 1 || col > cols_ || row < 1 || row > Rows || count <= 0) return;
    const int from = index(col, row);
    if (observer_ && blankCode(c.ch)) observer_->cellsErasing(col, row, count);
    // Cuts the run at the screen's last cell: at 80 columns, from column 71 of row 25, from is
    // 1990 and at most 10 cells are filled.
    fillRun(&grid()[from], static_cast<size_t>(std::min(count, cols_ * Rows - from)), c);
    ++changes_;
    done();
}

void Screen::putCell(int col, int row, uint8_t ch, uint8_t attr) {
    if (col < 1 || col > cols_ || row < 1 || row > Rows) return;
    grid()[index(col, row)] = Cell{ch, attr};
    ++changes_;
    // The cursor stays put, but the row still counts towards rowsReached.
    reach(row);
    done();
}

Cell Screen::cell(int col, int row) const {
    // Out of range reads as a space in attribute 7.
    if (col < 1 || col > cols_ || row < 1 || row > Rows) return Cell{};
    return grid()[index(col, row)];
}

}  // namespace platform
