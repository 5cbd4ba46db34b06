// The full-screen presenter: brings the host terminal up to date with the Screen, sending
// only the cells that changed since the last paint. Pure: it returns the bytes to write.
//
// Where the screen goes: the first paint pushes what the terminal showed into its
// scrollback and paints the screen at the top. Every row that leaves the screen at
// its top (a scroll of the whole screen, or of a window of whole rows from row 1 above a
// status line) is written out once, in order, as it was when it scrolled (the Screen
// keeps them): above the painted screen while the terminal has room below it, then on
// into the terminal's scrollback, as they would be on a taller DOS screen; the rows below
// such a window are painted again below the rows that scrolled. No alternate screen: the
// output stays when the program ends.
//
// A terminal smaller than the screen is painted clipped: the columns beyond its width are
// not shown and nothing wraps, and when it has fewer than 25 rows the rows below the text window (a status
// line) keep the terminal's last rows while the rest shows the rows around the cursor.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Presenter.h"
#include "Screen.h"

namespace platform {

// The VGA's own colours in 24 bits, the nearest of the 256-colour set's fixed colours, the
// 16 SGR colours (shown in the terminal theme's palette), or none.
enum class ColourDepth { TrueColour, Colours256, Sixteen, Mono };

struct TerminalSetup {
    ColourDepth colours = ColourDepth::Sixteen;
    bool boldForBright = false;  // the Linux console shows bright colours through bold
    int cols = Screen::Cols;
    int rows = Screen::Rows;
};

class Terminal : public Presenter {
public:
    explicit Terminal(TerminalSetup setup = {});

    void resize(int cols, int rows) override;  // the host's contents are unknown afterwards
    void invalidate() override;                // repaint every cell next time

    // Before a wait the host cursor goes where the program's cursor is. While output
    // flows it may stay after the last cell sent, which saves a move back on every frame;
    // the next paint before a wait puts it in place.
    enum class HostCursor { Placed, Anywhere };
    std::string paint(const Screen& s, HostCursor cursor = HostCursor::Placed);
    std::string update(const Screen& s, Moment when) override {
        return paint(s, when == Moment::BeforeWait ? HostCursor::Placed : HostCursor::Anywhere);
    }
    // The last paint, then the colours reset, the cursor shown and on a fresh line below
    // the output, where the shell prompt comes back.
    std::string finish(const Screen& s) override;
    // What finish would add after the last paint: for a signal handler, which cannot paint.
    const std::string& exitSequence() const override { return exitSeq_; }

    const TerminalSetup& setup() const { return setup_; }

private:
    struct Painted {
        Cell cell;
        bool known = false;
    };
    bool tall() const { return setup_.rows >= Screen::Rows; }
    int mapRow(int row) const;       // terminal row of a screen row, maybe off the terminal
    int terminalRow(int row) const;  // 0 when the row is not shown
    void placeView(const Screen& s);
    void writeScrolledRows(const Screen& s, std::string& out);
    void scrolledRowsOnShortTerminal(const Screen& s, uint64_t from, uint64_t n, std::string& out);
    void newLineAtBottom(std::string& out);
    void scrollOutAtTop(const Cell* cells, std::string& out);
    void resetPen(std::string& out);
    void writeRow(int termRow, const Cell* cells, const Painted* old, std::string& out);
    void moveTo(int row, int col, std::string& out);
    // The same made in place: p has room for what they make (MostCellBytes a cell), the
    // end of it is returned.
    char* rowBytes(int termRow, const Cell* cells, const Painted* old, char* p);
    char* moveTo(int row, int col, char* p);
    char* setPen(uint8_t attr, char* p);
    char* put(int termRow, int col, Cell c, char* p);
    static constexpr size_t MostCellBytes = 64;  // a move, a whole pen change, a glyph
    std::string leave(int lastUsedRow, int cursorCol, int cursorRow) const;
    Painted& shadow(int col, int row) { return shadow_[static_cast<size_t>((row - 1) * cols_ + col - 1)]; }
    const Painted* shadowRow(int row) const { return &shadow_[static_cast<size_t>((row - 1) * cols_)]; }
    void fitScreen(const Screen& s);

    TerminalSetup setup_;
    // Each PC colour's SGR parameters on this terminal, foreground then background, made
    // once: colour-dense art changes the pen every few cells. The longest is 16 bytes
    // ("48;2;255;255;255"), copied whole.
    struct ColourPart {
        std::array<char, 16> text{};
        uint8_t length = 0;
    };
    std::array<ColourPart, 16> colourParts_[2];
    bool started_ = false;
    bool clearPending_ = false;  // after a resize: whatever the host reflowed is wiped
    int origin_ = 1;   // terminal row of screen row 1 (tall terminals)
    int viewTop_ = 1;  // screen row on terminal row 1 (short terminals)
    int pinned_ = 0;   // screen rows kept at the bottom of a short terminal
    uint64_t scrolls_ = 0;
    int cols_ = Screen::Cols;  // the screen's width, as the shadow holds it
    std::vector<Painted> shadow_ = std::vector<Painted>(static_cast<size_t>(Screen::Cols) * Screen::Rows);
    bool penKnown_ = false;
    uint8_t pen_ = 7;
    int curRow_ = 0, curCol_ = 0;  // the host cursor; 0 when unknown
    enum class HostCursorShows { Unknown, Shown, Hidden };
    HostCursorShows cursorShown_ = HostCursorShows::Unknown;
    bool cursorPlaced_ = false;    // the host cursor shows the program's, as a wait needs
    // What the last paint saw, so that a paint with nothing changed sends nothing.
    uint64_t paintedChanges_ = ~0ull;
    bool brightBackgrounds_ = false;  // as the screen had it at the last paint
    const Screen* paintedScreen_ = nullptr;
    int paintedCursorCol_ = 0, paintedCursorRow_ = 0;
    bool paintedCursorVisible_ = false;
    int lastUsed_ = 0;  // the last screen row that shows anything
    std::string exitSeq_;
    std::vector<char> rowBuffer_;  // one row's bytes, added to the output at once
    size_t scrolledRowBytes_ = 0;  // what a scrolled row took at the last paint, and some
};

// The SGR sequence for one attribute from a reset pen: what the presenter sends when the
// colour of the terminal is unknown.
std::string sgrFor(uint8_t attr, const TerminalSetup& setup, bool brightBackgrounds = false);

}  // namespace platform
