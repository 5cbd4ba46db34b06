// The text screen of the stand-in PC, 25 rows of 80 columns (40 to 255 for wide art, chosen
// when it is made): cells of (character, attribute), a text window with a window-relative
// cursor, a current attribute and the teletype rules.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Cp437.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform {

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 7;
    bool operator==(const Cell&) const = default;
};

// Attribute helpers: background x 16 + foreground, 128 for blink.
constexpr uint8_t foregroundOf(uint8_t attr) { return attr & 0x0F; }
constexpr uint8_t backgroundOf(uint8_t attr) { return (attr >> 4) & 0x07; }
constexpr bool blinkOf(uint8_t attr) { return (attr & 0x80) != 0; }

class Screen;

// What a screen reports to the one that shows it. screenChanged comes once a writing
// operation (or a batch of them) is done, so the screen is whole when it is looked at.
class ScreenObserver {
public:
    virtual void screenChanged() = 0;
    // The cursor leaves row by a line feed, before any scroll.
    virtual void lineLeft(int row) = 0;
    // A row left the screen at its top; cells are its cols() cells as they were.
    virtual void rowScrolledOff(const Cell* cells) = 0;
    virtual void bellRung() = 0;
    // Just before the window scrolls up, and just before count cells from (col,row) on in
    // reading order are blanked: for a host that keeps a record of what it has written
    // out, which must move or forget it with the cells.
    virtual void windowScrolling() {}
    virtual void cellsErasing(int /*col*/, int /*row*/, int /*count*/) {}

protected:
    ~ScreenObserver() = default;
};

class Screen {
public:
    // The PC's width: every program's screen but wide art's.
    static constexpr int Cols = 80;
    static constexpr int MinCols = 40, MaxCols = 255;
    static constexpr int Rows = 25;

    explicit Screen(int cols = Cols);  // clamped to MinCols..MaxCols
    int cols() const { return cols_; }

    // Window in absolute screen coordinates, 1-based and inclusive. An invalid
    // window is ignored; a valid one homes the cursor.
    void setWindow(int left, int top, int right, int bottom);
    int windowLeft() const { return left_; }
    int windowTop() const { return top_; }
    int windowRight() const { return right_; }
    int windowBottom() const { return bottom_; }
    int windowWidth() const { return right_ - left_ + 1; }
    int windowHeight() const { return bottom_ - top_ + 1; }

    // Cursor relative to the window, 1-based. A position outside the window is ignored.
    int cursorX() const { return curCol_ - left_ + 1; }
    int cursorY() const { return curRow_ - top_ + 1; }
    void gotoXY(int x, int y);
    // Absolute cursor, for the presenter and the ANSI console.
    int cursorCol() const { return curCol_; }
    int cursorRow() const { return curRow_; }
    void setCursorAbsolute(int col, int row);  // clamped to the screen
    bool cursorVisible = true;

    uint8_t attribute() const { return attr_; }
    void setAttribute(uint8_t a) { attr_ = a; }
    // Sets the foreground (0-15, or with 128 for blink) keeping the background.
    void setForeground(uint8_t fg) { attr_ = static_cast<uint8_t>((attr_ & 0x70) | (fg & 0x8F)); }
    void setBackground(uint8_t bg) { attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((bg & 0x07) << 4)); }

    // The attribute's blink bit shows as a bright background instead, as a VGA set for it
    // showed art drawn with "iCE colours". A change shows on every cell.
    bool brightBackgrounds() const { return brightBackgrounds_; }
    void setBrightBackgrounds(bool on) {
        if (on == brightBackgrounds_) return;
        brightBackgrounds_ = on;
        ++changes_;
        done();
    }

    void clearWindow();          // current attribute, cursor home
    void clearToEndOfLine();     // from the cursor to the window's right edge
    void teletype(uint8_t ch);   // 7 bell, 8 back, 10 down, 13 first column, else glyph
    void write(std::string_view text);  // teletype of every byte
    void glyph(uint8_t ch);      // ch's glyph whatever its code, wrapping and scrolling as the teletype
    void lineEnd();              // CR LF
    void scrollWindowUp();       // one row, new row in the current attribute

    // Teletype of the bytes that plain marks as glyphs, up to the first other byte or the
    // cell before the window's right edge, where the teletype rule would wrap; returns
    // how many were written.
    size_t putGlyphs(const uint8_t* bytes, size_t n, const GlyphTable& plain);
    // count cells from (col,row) on in reading order, cut at the screen's end.
    void fillCells(int col, int row, int count, Cell c);

    // Direct cell access in absolute coordinates (1-based); out of range is ignored.
    void putCell(int col, int row, uint8_t ch, uint8_t attr);
    Cell cell(int col, int row) const;
    std::span<const Cell> cells() const { return {grid(), static_cast<size_t>(cols_) * Rows}; }
    const Cell* row(int r) const { return grid() + static_cast<ptrdiff_t>(r - 1) * cols_; }

    void setObserver(ScreenObserver* o) { observer_ = o; }

    // Writes made inside a batch are reported once, when the outermost batch ends; within
    // it only when the rows kept for the presenter are about to run out.
    class Batch {
    public:
        explicit Batch(Screen& s) : s_(s) { ++s_.batch_; }
        ~Batch() {
            --s_.batch_;
            s_.done();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Screen& s_;
    };

    // Counts scrolls of the whole screen.
    uint64_t fullScreenScrolls() const { return fullScrolls_; }
    // Counts the rows that left the screen at its top: scrolls of a window that starts at
    // row 1 and spans every column (the whole screen, or the rows above a status line).
    // A presenter keeps them in the host terminal's scrollback.
    uint64_t rowsScrolledOff() const { return offTop_; }
    // The newest ScrollStore of those rows, as they were then, so that every one reaches
    // the host in order however many scroll between two paints.
    static constexpr int ScrollStore = 512;
    // Row n (n counts rows scrolled off from 0) of cols() cells; nullptr once it is no longer kept.
    const Cell* scrolledRow(uint64_t n) const;
    // The rows that scrolled off so far have been shown, or will never be.
    void scrollsTaken() { taken_ = offTop_; }
    uint64_t rowsNotTaken() const { return offTop_ - taken_; }
    // The lowest row the cursor has stood on or a cell was put on, counted with the rows
    // that scrolled off the top (1 for the top row, before any scroll): where a picture of
    // everything drawn ends.
    uint64_t rowsReached() const { return reached_; }
    // Counts every change of the cells, so a paint with nothing changed costs next to
    // nothing. Every writer of the cells marks it.
    uint64_t changes() const { return changes_; }

private:
    // The end of a public writing operation: a change is reported when no batch is open,
    // or when the kept rows must be taken before the next scroll.
    void done() {
        if (!observer_) return;  // nobody to tell: the cheapest test first
        if (batch_ > 0 && offTop_ - taken_ < ScrollStore) return;
        if (changes_ == reported_) return;
        reported_ = changes_;
        observer_->screenChanged();
    }
    void put(uint8_t ch);
    void reach(int row) { reached_ = std::max(reached_, offTop_ + static_cast<uint64_t>(row)); }
    void teletypeByte(uint8_t ch);
    void scrollUp();
    void advance();
    void lineFeed();
    int index(int col, int row) const { return (row - 1) * cols_ + (col - 1); }
    Cell* grid() { return tape_.data() + first_; }
    const Cell* grid() const { return tape_.data() + first_; }
    // The screen is Rows rows of the tape from first_ on: a scroll of rows from the top
    // across every column moves first_ on by a row instead of moving the rows, and the
    // rows go back to the tape's start once it runs out.
    static constexpr int TapeRows = Rows + 64;
    static constexpr int TapeSlack = 16;  // cells past the last row, for writes of sixteen
    int cols_;
    std::vector<Cell> tape_;
    size_t first_ = 0;
    int left_ = 1, top_ = 1, right_, bottom_ = Rows;
    int curCol_ = 1, curRow_ = 1;
    uint8_t attr_ = 7;
    bool brightBackgrounds_ = false;
    uint64_t fullScrolls_ = 0;
    uint64_t offTop_ = 0;
    uint64_t taken_ = 0;
    uint64_t reached_ = 1;
    uint64_t changes_ = 0;
    uint64_t reported_ = 0;
    int batch_ = 0;
    ScreenObserver* observer_ = nullptr;
    std::vector<Cell> store_;  // ScrollStore rows, a ring by scroll number; made at the first scroll
};

// The glyph runs are the hot path of every interpreter: inline, so that a run of three
// glyphs between two colour changes costs no call.
namespace detail {
#ifdef __SSE2__
// Byte masks of 16 cells, the first n of them (0 to 16) set.
struct CellMasks {
    alignas(16) uint8_t bytes[17][32];
};
inline constexpr CellMasks kFirstCells = [] {
    CellMasks m{};
    for (int n = 0; n <= 16; ++n)
        for (int b = 0; b < 2 * n; ++b) m.bytes[n][b] = 0xFF;
    return m;
}();

// The first 16 cells at at with the first run of them (at most 16) set to bytes in attribute
// a, and the rest written back as they were: no loop whose length varies with the run.
[[gnu::always_inline]] inline void putSixteen(Cell* at, __m128i bytes, __m128i attrs, size_t run) {
    static_assert(sizeof(Cell) == 2);
    auto* lo = reinterpret_cast<__m128i*>(at);
    auto* hi = reinterpret_cast<__m128i*>(at + 8);
    const __m128i newLow = _mm_unpacklo_epi8(bytes, attrs), newHigh = _mm_unpackhi_epi8(bytes, attrs);
    if (run == 16) {  // a long run: nothing to keep
        _mm_storeu_si128(lo, newLow);
        _mm_storeu_si128(hi, newHigh);
        return;
    }
    const __m128i takeLow = _mm_load_si128(reinterpret_cast<const __m128i*>(kFirstCells.bytes[run]));
    const __m128i takeHigh = _mm_load_si128(reinterpret_cast<const __m128i*>(kFirstCells.bytes[run] + 16));
    _mm_storeu_si128(lo, _mm_or_si128(_mm_and_si128(takeLow, newLow), _mm_andnot_si128(takeLow, _mm_loadu_si128(lo))));
    _mm_storeu_si128(hi, _mm_or_si128(_mm_and_si128(takeHigh, newHigh), _mm_andnot_si128(takeHigh, _mm_loadu_si128(hi))));
}
#endif
}  // namespace detail

[[gnu::always_inline]] inline size_t Screen::putGlyphs(const uint8_t* bytes, size_t n, const GlyphTable& plain) {
    if (curCol_ >= right_) return 0;
    const size_t room = std::min(n, static_cast<size_t>(right_ - curCol_));
    Cell* at = &grid()[index(curCol_, curRow_)];
    const uint8_t a = attr_;
    size_t put = 0;
    for (;;) {
        size_t run = 0;
#ifdef __SSE2__
        // Sixteen looked at and written at a time where there are sixteen to read: the run
        // goes up to the first code at or below the table's last special one, or to the
        // window's edge. The cells after it are written back as they were (the tape has
        // room past its last row for that).
        if (n - put >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + put));
            const __m128i lowest = _mm_min_epu8(v, _mm_set1_epi8(static_cast<char>(plain.lastSpecial)));
            // Bit 16 stands for the byte past the sixteen: a run of none special counts 16.
            const unsigned special = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(lowest, v))) | 0x10000u;
            run = std::min(static_cast<size_t>(std::countr_zero(special)), room - put);
            detail::putSixteen(at + put, v, _mm_set1_epi8(static_cast<char>(a)), run);
        } else
#endif
        {
            while (put + run < room && bytes[put + run] > plain.lastSpecial) {
                at[put + run] = Cell{bytes[put + run], a};
                ++run;
            }
        }
        put += run;
        // The run stopped at the window's edge or at a code at or below the last special
        // one, which may still be plain: the table says (after sixteen it is any code).
        if (put == room || !plain[bytes[put]]) break;
        at[put] = Cell{bytes[put], a};
        ++put;
    }
    curCol_ += static_cast<int>(put);
    changes_ += put;
    done();
    return put;
}

}  // namespace platform
