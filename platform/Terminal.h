// The presenter: brings the host terminal up to date with the Screen, sending only the
// cells that changed since the last paint. Pure: it returns the bytes to write.
//
// Where the screen goes: the first paint pushes what the terminal showed into its
// scrollback and paints the 80x25 screen at the top. When the whole screen scrolls, the
// painted screen moves down the terminal (or the terminal itself scrolls at its bottom),
// so the rows that scrolled off stay above it and in the scrollback, as they would on a
// taller DOS screen. No alternate screen: the output stays when the program ends.
//
// A terminal smaller than 80x25 is painted clipped: the columns beyond its width are not
// shown, and when it has fewer than 25 rows it shows the rows around the cursor.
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

    std::string paint(const Screen& s);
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
    int terminalRow(int row) const;  // 0 when the row is not shown
    void followScrolls(const Screen& s, std::string& out);
    void moveTo(int row, int col, std::string& out);
    void setPen(uint8_t attr, std::string& out);
    void cell(int col, int row, Cell c, std::string& out);
    std::string leave(int lastUsedRow, int cursorCol, int cursorRow) const;
    Painted& shadow(int col, int row) { return shadow_[(row - 1) * Screen::Cols + col - 1]; }

    TerminalSetup setup_;
    bool started_ = false;
    bool clearPending_ = false;  // after a resize: whatever the host reflowed is wiped
    int origin_ = 1;   // terminal row of screen row 1 (tall terminals)
    int viewTop_ = 1;  // screen row on terminal row 1 (short terminals)
    uint64_t scrolls_ = 0;
    std::array<Painted, Screen::Cols * Screen::Rows> shadow_{};
    bool penKnown_ = false;
    uint8_t pen_ = 7;
    int curRow_ = 0, curCol_ = 0;  // the host cursor; 0 when unknown
    int cursorShown_ = -1;         // -1 unknown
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
    std::array<Cell, Screen::Cols * Screen::Rows> previous_{};
    uint64_t scrolls_ = 0;
};

// The SGR sequence for one attribute from a reset pen: what the presenter sends when the
// colour of the terminal is unknown.
std::string sgrFor(uint8_t attr, const TerminalSetup& setup);

}  // namespace platform
