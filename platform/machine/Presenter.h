// A presenter shows the screen on the host's output: the full-screen terminal
// (Terminal.h), a transcript for a pipe or file (Transcript.h), or the line stream for a
// terminal that cannot place its cursor (LineStream.h). The host machine chooses one at
// start and writes out the bytes it returns.
#pragma once

#include <string>

#include "Screen.h"

namespace platform {

class Presenter {
public:
    virtual ~Presenter() = default;

    // While output flows, or before a wait, when the user must see where the cursor is.
    enum class Moment { Flowing, BeforeWait };
    // The bytes that bring the output up to date with the screen.
    virtual std::string update(const Screen& s, Moment when) = 0;
    // The last of it when the program ends, leaving the host ready for the shell.
    virtual std::string finish(const Screen& s) = 0;

    // The cursor leaves row by a line feed, before any scroll.
    virtual void lineLeft(const Screen&, int /*row*/) {}
    // Just before the window scrolls up, and before count cells from (col,row) on in
    // reading order are blanked.
    virtual void windowScrolling(const Screen&) {}
    virtual void cellsErasing(const Screen&, int /*col*/, int /*row*/, int /*count*/) {}
    // The host terminal has a new size, or was someone else's meanwhile (a stop).
    virtual void resize(int /*cols*/, int /*rows*/) {}
    virtual void invalidate() {}
    // What a signal handler writes to leave the host as finish would; empty for none.
    virtual const std::string& exitSequence() const {
        static const std::string none;
        return none;
    }
};

}  // namespace platform
