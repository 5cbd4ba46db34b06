#pragma once

#include <string>

#include "Presenter.h"

namespace platform {

// For a terminal that cannot place the cursor (TERM dumb or unset): the text as it is
// written, line by line. A row goes out as the cursor leaves it by a line feed, and
// before every wait the cursor's row so far, so a prompt is seen before its answer.
class LineStream : public Presenter {
public:
    void lineFeed(const Screen& s, int row);  // the cursor leaves row by a line feed
    void lineLeft(const Screen& s, int row) override { lineFeed(s, row); }
    // What is due; with partial, the cursor's row up to the cursor too.
    std::string take(const Screen& s, bool partial);
    std::string update(const Screen& s, Moment when) override { return take(s, when == Moment::BeforeWait); }
    // The last of it, ending on a fresh line for the shell's prompt.
    std::string finish(const Screen& s) override;

private:
    void catchUp(const std::string& text);
    void leaveRow(int row);
    std::string pending_;
    int shownRow_ = 0;   // the row of which shown_ is already out
    std::string shown_;
};

}  // namespace platform
