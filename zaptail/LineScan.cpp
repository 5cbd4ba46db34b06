#include "LineScan.h"

namespace zaptail {

void LineScan::feed(std::string_view piece) {
    const std::string_view resetLine = ResetTail.substr(0, ResetTail.size() - 2);
    if (resetSoFar_)
        resetSoFar_ = length_ + piece.size() <= resetLine.size() && resetLine.substr(length_, piece.size()) == piece;
    length_ += piece.size();
    if (!shows_) scan(piece);
}

// Stops looking once the line shows something.
void LineScan::scan(std::string_view piece) {
    for (size_t i = 0; i < piece.size() && !shows_;) {
        const unsigned char c = static_cast<unsigned char>(piece[i]);
        if (state_ == State::Csi) {
            state_ = c >= 0x20 && c <= 0x3F ? State::Csi : State::Text;
            // Its parameters and final byte; any other byte cuts it short and is text.
            if (state_ == State::Csi || (c >= 0x40 && c <= 0x7E)) ++i;
        } else if (state_ == State::Esc) {
            // The driver drops an ESC that no "[" follows and shows what comes next.
            state_ = c == '[' ? State::Csi : State::Text;
            if (c == '[') ++i;
        } else {
            if (c == 0x1B) state_ = State::Esc;
            else shows_ = c != ' ' && c != '\t';
            ++i;
        }
    }
}

}  // namespace zaptail
