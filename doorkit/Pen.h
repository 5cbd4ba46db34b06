// The door's colour: one pen, which the output operations and the kit's art interpreters
// set and which alone composes the local screen's attribute; and what the caller was last
// sent, which setForeground and setBackground build on.
#pragma once

#include <cstdint>

namespace doorkit {

struct Pen {
    // The colours without the bold and blink the interpreters add; a background may run
    // up to 15, as an attribute taken in whole can leave it.
    uint8_t foreground = 7, background = 0;
    bool bold = false, blink = false;
    // The colour setColor last sent: its foreground, plus 128 when it blinked, and its
    // background. Art drawn since does not change it.
    uint8_t sentForeground = 0, sentBackground = 0;
};

// The door's one pen, set back by startDoorKit.
Pen& pen();

// The attribute the pen draws in: background x 16 + foreground, 8 for bold, 128 for blink,
// modulo 256.
uint8_t penAttribute(const Pen& p);
// Takes attribute whole as the pen's colours, bold and blink kept, so that the pen then
// draws in exactly that attribute.
void takeAttribute(Pen& p, uint8_t attribute);
// The local screen's attribute from the pen.
void applyPen();

}  // namespace doorkit
