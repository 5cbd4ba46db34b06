// The line editor the programs use for typed lines, on the installed machine.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

struct LineInput {
    std::string text;
    bool ctrlCTyped = false;  // the line was broken off by Ctrl+C
};

// Line editor: echo in the current colour (unless echo is false), Backspace edits, at
// most maxLen characters with a bell for each one more, Enter moves the cursor to the
// start of the next row. Keys without a character (0 + code) are ignored.
LineInput readLine(size_t maxLen = 255, bool echo = true);

}  // namespace platform
