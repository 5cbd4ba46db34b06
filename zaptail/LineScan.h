// What a line holds, as the trimmer's counting pass needs to know: whether it shows
// something, and whether it is the reset line that ends every result.
#pragma once

#include <string_view>

namespace zaptail {

// Colours back to the default, cursor back to the first column: the line that ends
// every result.
constexpr std::string_view ResetTail = "\x1b[0m\x1b[255D\r\n";

// Fed a line's pieces in turn.
class LineScan {
public:
    void feed(std::string_view piece);
    // A character other than blanks and tabs outside its escape sequences.
    bool shows() const { return shows_; }
    // The line is ResetTail's, without its line end.
    bool isResetLine() const { return length_ == ResetTail.size() - 2 && resetSoFar_; }

private:
    enum class State { Text, Esc, Csi };
    void scan(std::string_view piece);

    State state_ = State::Text;
    bool shows_ = false;
    size_t length_ = 0;
    bool resetSoFar_ = true;
};

}  // namespace zaptail
