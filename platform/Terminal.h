// The presenter: brings the host terminal up to date with the Screen, sending only the
// cells that changed since the last paint. Pure: it returns the bytes to write.
//
// Where the screen goes: the first paint pushes what the terminal showed into its
// scrollback and paints the 80x25 screen at the top. Every row that leaves the screen at
// its top (a scroll of the whole screen, or of a window of whole rows from row 1 above a
// status line) is written out once, in order, as it was when it scrolled (the Screen
// keeps them): above the painted screen while the terminal has room below it, then on
// into the terminal's scrollback, as they would be on a taller DOS screen; the rows below
// such a window are painted again below the rows that scrolled. No alternate screen: the
// output stays when the program ends.
//
// A terminal smaller than 80x25 is painted clipped: the columns beyond its width are not
// shown, and when it has fewer than 25 rows the rows below the text window (a status
// line) keep the terminal's last rows while the rest shows the rows around the cursor.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Screen.h"

namespace platform {

enum class ColourDepth { TrueColour, Sixteen, Mono };

struct TerminalSetup {
    ColourDepth colours = ColourDepth::Sixteen;
    bool boldForBright = false;  // the Linux console shows bright colours through bold
    int cols = Screen::Cols;
    int rows = Screen::Rows;
};

class Terminal {
public:
    explicit Terminal(TerminalSetup setup = {});

    void resize(int cols, int rows);  // the host's contents are unknown afterwards
    void invalidate();                // repaint every cell next time

    // Before a wait the host cursor goes where the program's cursor is. While output
    // flows it may stay after the last cell sent, which saves a move back on every frame;
    // the next paint before a wait puts it in place.
    enum class HostCursor { Placed, Anywhere };
    std::string paint(const Screen& s, HostCursor cursor = HostCursor::Placed);
    // The last paint, then the colours reset, the cursor shown and on a fresh line below
    // the output, where the shell prompt comes back.
    std::string finish(const Screen& s);
    // What finish would add after the last paint: for a signal handler, which cannot paint.
    const std::string& exitSequence() const { return exitSeq_; }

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
    void setPen(uint8_t attr, std::string& out);
    void put(int termRow, int col, Cell c, std::string& out);
    std::string leave(int lastUsedRow, int cursorCol, int cursorRow) const;
    Painted& shadow(int col, int row) { return shadow_[(row - 1) * Screen::Cols + col - 1]; }

    TerminalSetup setup_;
    bool started_ = false;
    bool clearPending_ = false;  // after a resize: whatever the host reflowed is wiped
    int origin_ = 1;   // terminal row of screen row 1 (tall terminals)
    int viewTop_ = 1;  // screen row on terminal row 1 (short terminals)
    int pinned_ = 0;   // screen rows kept at the bottom of a short terminal
    uint64_t scrolls_ = 0;
    std::array<Painted, Screen::Cols * Screen::Rows> shadow_{};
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
};

// For an output that is not a terminal: no escape codes at all, but the screen as plain
// text lines (the rows that scroll off as they go, the rest at the end), so a redirected
// run still leaves a readable record.
class TextTranscript {
public:
    std::string update(const Screen& s);
    std::string finish(const Screen& s);

private:
    uint64_t scrolls_ = 0;
};

// For a terminal that cannot place the cursor (TERM dumb or unset): the text as it is
// written, line by line. A row goes out as the cursor leaves it by a line feed, and
// before every wait the cursor's row so far, so a prompt is seen before its answer.
class LineStream {
public:
    void lineFeed(const Screen& s, int row);  // the cursor leaves row by a line feed
    // What is due; with partial, the cursor's row up to the cursor too.
    std::string take(const Screen& s, bool partial);
    // The last of it, ending on a fresh line for the shell's prompt.
    std::string finish(const Screen& s);

private:
    void catchUp(const std::string& text);
    void leaveRow(int row);
    std::string pending_;
    int shownRow_ = 0;   // the row of which shown_ is already out
    std::string shown_;
};

// The SGR sequence for one attribute from a reset pen: what the presenter sends when the
// colour of the terminal is unknown.
std::string sgrFor(uint8_t attr, const TerminalSetup& setup, bool brightBackgrounds = false);

}  // namespace platform
