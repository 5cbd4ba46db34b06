#include "LineStream.h"

#include <algorithm>

#include "RowText.h"

namespace platform {

namespace {

bool leavesTheTop(const Screen& s) { return s.windowTop() == 1 && s.windowLeft() == 1 && s.windowRight() == s.cols(); }

// Glyphs, not bytes: what a rub-out or a blank-out has to cover.
size_t glyphCount(const std::string& text, size_t from) {
    size_t n = 0;
    for (size_t i = from; i < text.size(); ++i) n += (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80;
    return n;
}

}  // namespace

std::array<LineStream::Chars, Screen::Rows> LineStream::blankRows() {
    std::array<Chars, Screen::Rows> rows;
    for (Chars& r : rows) r.fill(' ');
    return rows;
}

bool LineStream::isOut(const Screen& s, int row) const {
    const Cell* cells = rowOf(s, row);
    const Chars& out = out_[row - 1];
    for (int c = 0; c < s.cols(); ++c)
        if (plainChar(cells[c].ch) != out[c]) return false;
    return true;
}

void LineStream::record(const Screen& s, int row) {
    const Cell* cells = rowOf(s, row);
    for (int c = 0; c < s.cols(); ++c) out_[row - 1][c] = plainChar(cells[c].ch);
}

// A row whose start up to the cursor is already out as it stands opens with that start
// taken as shown: the host gets only what is added to it.
void LineStream::openLine(const Screen& s, int row, int count) {
    shownRow_ = row;
    shown_.clear();
    shownCols_ = 0;
    line_.fill(' ');
    lineOut_ = false;
    fromBefore_ = false;
    const Cell* cells = rowOf(s, row);
    bool any = false;
    for (int c = 0; c < count; ++c) {
        uint8_t ch = plainChar(cells[c].ch);
        if (ch != out_[row - 1][c]) return;
        any = any || ch != ' ';
    }
    if (!any) return;
    fromBefore_ = true;
    shown_ = plainText(cells, count);
    shownCols_ = count;
    for (int c = 0; c < count; ++c) line_[c] = plainChar(cells[c].ch);
}

// Brings the open line up to the row's first count cells: what was shown of it is a
// prefix (add the rest), or it was edited backwards (rub out), or it changed (write it
// again after a CR).
void LineStream::catchUp(const Screen& s, int row, int count) {
    const Cell* cells = rowOf(s, row);
    std::string text = plainText(cells, count);
    size_t before = pending_.size();
    if (text.compare(0, shown_.size(), shown_) == 0) {
        pending_.append(text, shown_.size());
    } else if (shown_.compare(0, text.size(), text) == 0) {
        for (size_t i = glyphCount(shown_, text.size()); i > 0; --i) pending_ += "\b \b";
    } else {
        pending_ += '\r';
        pending_ += text;
        if (shownCols_ > count) pending_.append(static_cast<size_t>(shownCols_ - count), ' ');
    }
    lineOut_ = lineOut_ || pending_.size() != before;
    shown_ = std::move(text);
    shownCols_ = count;
    line_.fill(' ');
    for (int c = 0; c < count; ++c) line_[c] = plainChar(cells[c].ch);
}

// Ends the open line on the host, with the rest of its row when the row still starts as
// shown. Cells that no longer stand as shown count as not out, so that what replaced
// them goes out at the next wait.
void LineStream::closeLine(const Screen& s) {
    if (shownRow_ == 0) return;
    int row = shownRow_;
    const Cell* cells = rowOf(s, row);
    int end = std::max(textEnd(cells, s.cols()), shownCols_);
    if (plainText(cells, end).compare(0, shown_.size(), shown_) == 0) catchUp(s, row, end);
    if (lineOut_ && !shown_.empty()) pending_ += '\n';
    for (int c = 0; c < s.cols(); ++c)
        out_[row - 1][c] = plainChar(cells[c].ch) == line_[c] ? line_[c] : ' ';
    shownRow_ = 0;
    shown_.clear();
    shownCols_ = 0;
    lineOut_ = fromBefore_ = false;
}

void LineStream::lineFeed(const Screen& s, int row) {
    if (shownRow_ != 0 && shownRow_ != row) closeLine(s);
    // The row about to scroll off comes before the one that makes it go.
    if (row == s.windowBottom() && leavesTheTop(s)) writeDrawnRows(s, 1, 1);
    const Cell* cells = rowOf(s, row);
    if (shownRow_ == row) {
        catchUp(s, row, std::max(textEnd(cells, s.cols()), shownCols_));
        // An open line that added nothing to a row already out has nothing to end.
        if (lineOut_ || !fromBefore_) pending_ += '\n';
        shownRow_ = 0;
        shown_.clear();
        shownCols_ = 0;
        lineOut_ = fromBefore_ = false;
    } else if (textEnd(cells, s.cols()) > 0 && isOut(s, row)) {
        return;  // a line feed through a row already out as it stands
    } else {
        pending_ += plainLine(cells, s.cols()) + "\n";
    }
    record(s, row);
}

// The record moves with the cells. A drawn row leaving the screen at its top goes out
// first, as a pipe gets every row that scrolls off.
void LineStream::windowScrolling(const Screen& s) {
    const int top = s.windowTop(), bottom = s.windowBottom(), left = s.windowLeft(), right = s.windowRight();
    if (shownRow_ >= top && shownRow_ <= bottom) closeLine(s);
    if (leavesTheTop(s)) writeDrawnRows(s, 1, 1);
    for (int r = top; r < bottom; ++r)
        std::copy(out_[r].begin() + left - 1, out_[r].begin() + right, out_[r - 1].begin() + left - 1);
    std::fill(out_[bottom - 1].begin() + left - 1, out_[bottom - 1].begin() + right, ' ');
}

void LineStream::cellsErasing(const Screen& s, int col, int row, int count) {
    const int cols = s.cols(), cells = cols * Screen::Rows;
    const int from = (row - 1) * cols + col - 1;
    for (int i = std::max(from, 0); i < std::min(from + count, cells); ++i) out_[i / cols][i % cols] = ' ';
}

// The rows from..to that show something not yet out, in screen order, with the empty rows
// between them as empty lines, as a pipe gets the screen.
void LineStream::writeDrawnRows(const Screen& s, int from, int to) {
    int first = 0, last = 0;
    for (int r = from; r <= to; ++r) {
        if (textEnd(rowOf(s, r), s.cols()) == 0) {
            record(s, r);  // an empty row shows nothing to keep
        } else if (!isOut(s, r)) {
            if (first == 0) first = r;
            last = r;
        }
    }
    if (first == 0) return;
    // The empty rows between a row shown before and the first drawn one keep their place.
    int above = first;
    while (above > from && textEnd(rowOf(s, above - 1), s.cols()) == 0) --above;
    if (above > from) first = above;
    if (lineOut_ && !shown_.empty()) closeLine(s);
    for (int r = first; r <= last; ++r) {
        if (isOut(s, r) && textEnd(rowOf(s, r), s.cols()) > 0) continue;
        pending_ += plainLine(rowOf(s, r), s.cols()) + "\n";
        record(s, r);
    }
}

std::string LineStream::take(const Screen& s, bool partial) {
    if (partial) {
        int row = s.cursorRow();
        if (shownRow_ != 0 && shownRow_ != row) closeLine(s);
        writeDrawnRows(s, 1, row - 1);
        writeDrawnRows(s, row + 1, Screen::Rows);
        if (shownRow_ != row) openLine(s, row, s.cursorCol() - 1);
        catchUp(s, row, s.cursorCol() - 1);
    }
    std::string out;
    out.swap(pending_);
    return out;
}

// The open line is ended, whether or not anything is still due, and every drawn row not
// yet out follows it.
std::string LineStream::finish(const Screen& s) {
    if (shownRow_ != 0 && shownRow_ == s.cursorRow()) catchUp(s, shownRow_, s.cursorCol() - 1);
    closeLine(s);
    writeDrawnRows(s, 1, Screen::Rows);
    std::string out;
    out.swap(pending_);
    return out;
}

}  // namespace platform
