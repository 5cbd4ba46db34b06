#include "TermInfo.h"

#include <unistd.h>

#include <curses.h>
#include <term.h>

namespace platform {

namespace {

// The capability names as the reader wants them (not const in every ncurses).
bool flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }
int numberOf(const char* name) { return tigetnum(const_cast<char*>(name)); }

}  // namespace

TerminfoColours readTerminfoColours(const char* term) {
    TerminfoColours c;
    if (term == nullptr || *term == '\0') return c;
    int error = 0;
    // setupterm only loads the entry (the descriptor is for the window size it may ask);
    // nothing is written to the terminal.
    if (setupterm(term, STDOUT_FILENO, &error) != OK) return c;
    c.found = true;
    // RGB may also be a number (bits of colour) in some entries.
    c.direct = flag("RGB") || flag("Tc") || numberOf("RGB") > 0;
    c.colours = numberOf("colors");
    del_curterm(cur_term);
    cur_term = nullptr;
    return c;
}

}  // namespace platform
