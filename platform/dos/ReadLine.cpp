#include "ReadLine.h"

#include "Machine.h"

namespace platform {

namespace {

constexpr uint8_t CtrlC = 3;
constexpr uint8_t Backspace = 8;
constexpr uint8_t Enter = 13;

// Blanks the character before the cursor and steps back onto it. An echo that wrapped
// (or scrolled the window) left that character at the end of the row above, so step
// back over the wrap instead of stopping at the window's edge.
void eraseBack(Screen& s) {
    int x = s.cursorX();
    int y = s.cursorY();
    if (x > 1) {
        --x;
    } else if (y > 1) {
        x = s.windowWidth();
        --y;
    } else {
        return;
    }
    s.gotoXY(x, y);
    s.putCell(s.cursorCol(), s.cursorRow(), ' ', s.attribute());
}

}  // namespace

LineInput readLine(size_t maxLen, bool echo) {
    Machine& m = machine();
    Screen& s = m.screen();
    LineInput in;
    for (;;) {
        uint8_t key = m.readKey();
        if (key == 0) {
            m.readKey();  // the second code of a key without a character
            continue;
        }
        if (key == Enter) {
            s.lineEnd();
            return in;
        }
        if (key == CtrlC) {
            in.ctrlCTyped = true;
            return in;
        }
        if (key == Backspace) {
            if (!in.text.empty()) {
                in.text.pop_back();
                if (echo) eraseBack(s);
            }
            continue;
        }
        // Other control keys (Tab, Esc, Ctrl+letters) would move the cursor or ring
        // when echoed; the editor takes only characters with a glyph.
        if (key < 32) continue;
        if (in.text.size() >= maxLen) {
            m.bell();
            continue;
        }
        in.text.push_back(static_cast<char>(key));
        if (echo) s.teletype(key);
    }
}

}  // namespace platform
