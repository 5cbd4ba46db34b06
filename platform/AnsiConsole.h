// The console device with the DOS ANSI driver loaded: ESC "[" sequences act on the
// screen as that driver did; every other byte goes through the teletype rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Screen.h"

namespace platform {

class AnsiConsole {
public:
    explicit AnsiConsole(Screen& screen) : screen_(screen) {}
    // A sequence may be split across writes.
    void write(std::string_view bytes);
    void write(uint8_t byte);
    void reset();  // driver state back to power-on (wrap on, no sequence pending)

private:
    Screen& screen_;
    // Parser and driver state: see AnsiConsole.cpp.
    int state_ = 0;
    std::string params_;
    bool wrap_ = true;
    int savedCol_ = 1, savedRow_ = 1;
};

}  // namespace platform
