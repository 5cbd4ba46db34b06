#include "LineStream.h"

#include "RowText.h"

namespace platform {

// Brings the row on the host up to text: what was shown of it is a prefix (add the rest),
// or it was edited backwards (rub out), or it changed (write it again after a CR).
void LineStream::catchUp(const std::string& text) {
    if (text.compare(0, shown_.size(), shown_) == 0) {
        pending_.append(text, shown_.size());
    } else if (shown_.compare(0, text.size(), text) == 0) {
        for (size_t i = text.size(); i < shown_.size(); ++i) pending_ += "\b \b";
    } else {
        pending_ += '\r';
        pending_ += text;
        if (text.size() < shown_.size()) pending_.append(shown_.size() - text.size(), ' ');
    }
    shown_ = text;
}

void LineStream::leaveRow(int row) {
    if (row == shownRow_) return;
    // The partial row shown before a wait was left some other way: end it on the host.
    if (!shown_.empty()) pending_ += '\n';
    shown_.clear();
    shownRow_ = row;
}

void LineStream::lineFeed(const Screen& s, int row) {
    leaveRow(row);
    catchUp(plainLine(rowOf(s, row)));
    pending_ += '\n';
    shownRow_ = 0;
    shown_.clear();
}

std::string LineStream::take(const Screen& s, bool partial) {
    if (partial) {
        int row = s.cursorRow();
        leaveRow(row);
        catchUp(plainText(rowOf(s, row), s.cursorCol() - 1));
    }
    std::string out;
    out.swap(pending_);
    return out;
}

// A row shown in part (a prompt shown before a wait) is ended too, whether or not
// anything is still due.
std::string LineStream::finish(const Screen& s) {
    std::string out = take(s, true);
    if (!shown_.empty()) out += '\n';
    shown_.clear();
    shownRow_ = 0;
    return out;
}

}  // namespace platform
