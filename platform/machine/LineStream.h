#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Presenter.h"

namespace platform {

// For a terminal that cannot place the cursor (TERM dumb or unset): the text as it is
// written, line by line. A row goes out as the cursor leaves it by a line feed; before
// every wait the rows drawn by cursor moves since the last one, in screen order, then the
// cursor's row so far, so a prompt is seen before its answer. A row already out as it
// stands is not written again.
class LineStream : public Presenter {
public:
    void lineFeed(const Screen& s, int row);  // the cursor leaves row by a line feed
    void lineLeft(const Screen& s, int row) override { lineFeed(s, row); }
    void windowScrolling(const Screen& s) override;
    void cellsErasing(const Screen& s, int col, int row, int count) override;
    // What is due; with partial (before a wait) the drawn rows and the cursor's row up to
    // the cursor too.
    std::string take(const Screen& s, bool partial);
    std::string update(const Screen& s, Moment when) override { return take(s, when == Moment::BeforeWait); }
    // The last of it, ending on a fresh line for the shell's prompt.
    std::string finish(const Screen& s) override;

private:
    using Chars = std::array<uint8_t, Screen::MaxCols>;
    void openLine(const Screen& s, int row, int count);
    void catchUp(const Screen& s, int row, int count);
    void closeLine(const Screen& s);
    void writeDrawnRows(const Screen& s, int from, int to);
    bool isOut(const Screen& s, int row) const;
    void record(const Screen& s, int row);
    static std::array<Chars, Screen::Rows> blankRows();
    std::string pending_;
    // The host's open line: the start of a row, shown before a wait and not yet ended.
    int shownRow_ = 0;
    std::string shown_;
    int shownCols_ = 0;
    Chars line_{};             // its cells as the host has them
    bool lineOut_ = false;     // something of it went out since it was opened
    bool fromBefore_ = false;  // it opened on a row already out: its start is higher up
    // Each row as the host was last given it, moved with the screen's scrolls.
    std::array<Chars, Screen::Rows> out_ = blankRows();
};

}  // namespace platform
