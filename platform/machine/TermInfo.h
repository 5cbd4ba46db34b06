// What the host terminal's terminfo entry says of its colours, read through ncurses'
// terminfo reader without taking over the screen.
#pragma once

namespace platform {

struct TerminfoColours {
    bool found = false;   // TERM has an entry
    bool direct = false;  // RGB or Tc: it takes 24-bit colour
    int colours = 0;      // its number of colours
};

TerminfoColours readTerminfoColours(const char* term);

}  // namespace platform
