/*
 * Turns the screen into plain text lines: an update writes the rows scrolled off since the one
 * before, and finish adds the rows still on the screen, down to the last with text, keeping blank
 * rows between.
 */
#include "Transcript.h"

#include <algorithm>

#include "RowText.h"

namespace platform {

std::string TextTranscript::update(const Screen& s, Moment) {
    std::string out;
    uint64_t total = s.rowsScrolledOff();
    // Rows older than the last ScrollStore are skipped: with total at ScrollStore + 10, counting
    // starts at 10 or later.
    uint64_t from = std::max(scrolls_, total > Screen::ScrollStore ? total - Screen::ScrollStore : 0);
    for (uint64_t n = from; n < total; ++n) out += plainLine(s.scrolledRow(n), s.cols()) + "\n";
    scrolls_ = total;
    return out;
}

std::string TextTranscript::finish(const Screen& s) {
    std::string out = update(s);
    int last = 0;
    for (int row = 1; row <= Screen::Rows; ++row)
        for (int col = 1; col <= s.cols(); ++col)
            if (!blankText(s.cell(col, row))) last = row;
    for (int row = 1; row <= last; ++row) out += plainLine(rowOf(s, row), s.cols()) + "\n";
    return out;
}

}  // namespace platform
