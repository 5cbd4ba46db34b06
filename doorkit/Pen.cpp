#include "Pen.h"

#include "Machine.h"

namespace doorkit {

namespace {

Pen thePen;

uint8_t flags(const Pen& p) { return uint8_t((p.bold ? 8 : 0) + (p.blink ? 128 : 0)); }

}  // namespace

Pen& pen() { return thePen; }

uint8_t penAttribute(const Pen& p) { return uint8_t(p.background * 16 + p.foreground + flags(p)); }

void takeAttribute(Pen& p, uint8_t attribute) {
    uint8_t colours = uint8_t(attribute - flags(p));
    p.foreground = colours % 16;
    p.background = colours / 16;
}

void applyPen() { platform::machine().screen().setAttribute(penAttribute(thePen)); }

}  // namespace doorkit
