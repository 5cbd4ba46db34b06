// Output to the local screen and the caller, and colour as the caller's emulation wants
// it. What one operation writes goes to the local screen and then to the caller in one
// send, so both screens move in step without a system call per byte.
#include "Output.h"

#include <algorithm>

#include "DoorSession.h"
#include "DoorState.h"
#include "Link.h"
#include "Machine.h"
#include "PcColours.h"
#include "Pen.h"

namespace doorkit {

namespace {

bool sendingToCaller(const DoorState& d) { return d.remoteOutput && callerLink().baudRate != 0; }

// The bold digit, then the colour in ANSI's order; light grey is a plain reset with no
// colour number.
void appendForeground(std::string& seq, uint8_t f) {
    seq += f >= 8 ? "1;" : "0;";
    if (f == 7) return;
    seq += '3';
    seq += char('0' + platform::ansiColourOfPc(f));
    seq += ';';
}

void appendBackground(std::string& seq, uint8_t b) {
    seq += '4';
    seq += char('0' + platform::ansiColourOfPc(b));
}

// Takes the blink bit off into the pen; answers the attribute without it.
uint8_t takeBlink(Pen& p, uint8_t attribute) {
    p.blink = attribute >= 128;
    return p.blink ? uint8_t(attribute - 128) : attribute;
}

// What was sent, and the local attribute with the blink; bold is the art's and stays.
void storeColour(Pen& p, uint8_t attribute) {
    uint8_t blink = p.blink ? 128 : 0;
    p.sentForeground = uint8_t(attribute % 16 + blink);
    p.sentBackground = uint8_t(attribute / 16);
    takeAttribute(p, uint8_t(attribute + blink));
    applyPen();
}

// The text and then lineEnds line ends, on both sides.
void emit(DoorState& d, std::string_view text, int lineEnds) {
    if (d.localOutput) {
        platform::Screen& screen = platform::machine().screen();
        platform::Screen::Batch piece(screen);
        for (unsigned char c : text)
            if (c != 7 || d.localBell) screen.teletype(c);
        for (int i = 0; i < lineEnds; ++i) screen.lineEnd();
    }
    if (!sendingToCaller(d) || (text.empty() && lineEnds <= 0)) return;
    if (lineEnds <= 0) {
        sendBytes(text);
        return;
    }
    std::string wire(text);
    for (int i = 0; i < lineEnds; ++i) wire += "\r\n";
    sendBytes(wire);
}

}  // namespace

void writeText(std::string_view text) {
    if (!checkReady()) return;
    emit(door(), text, 0);
}

void writeLine(std::string_view text, int16_t lineEnds) {
    // The line ends come even when the text was refused, as they always have.
    emit(door(), checkReady() ? text : std::string_view(), lineEnds);
}

void writeRemoteLine(std::string_view text, int16_t lineEnds) {
    DoorState& d = door();
    bool local = d.localOutput;
    d.localOutput = false;
    writeLine(text, lineEnds);
    d.localOutput = local;
}

void setColor(uint8_t attribute) {
    if (!checkReady()) return;
    DoorState& d = door();
    Pen& p = pen();
    switch (callerLink().emulation) {
    case EmulationMode::Plain:
        if (!d.plainNoColour) {
            takeAttribute(p, attribute);
            applyPen();
        }
        d.result = ResultCode::WrongEmulation;
        return;
    case EmulationMode::Ansi: {
        // After a blinking colour "0;" ends the blink on the caller's side.
        std::string seq = "\x1b[";
        if (p.blink) seq += "0;";
        uint8_t a = takeBlink(p, attribute);
        uint8_t f = a % 16;
        if (f != p.sentForeground) appendForeground(seq, f);
        appendBackground(seq, a / 16);
        if (p.blink) seq += ";5";
        seq += "m";
        writeRemoteLine(seq, 0);
        storeColour(p, a);
        return;
    }
    case EmulationMode::Avatar: {
        uint8_t a = takeBlink(p, attribute);
        const char setAttr[] = {22, 1, char(a)};
        writeRemoteLine(std::string_view(setAttr, 3), 0);
        if (p.blink) writeRemoteLine("\x16\x02", 0);
        storeColour(p, a);
        return;
    }
    }
    d.result = ResultCode::WrongEmulation;
}

void setForeground(uint8_t colour) { setColor(uint8_t(pen().sentBackground * 16 + colour)); }

void setBackground(uint8_t colour) { setColor(uint8_t(colour * 16 + pen().sentForeground)); }

void clearScreen() {
    if (!checkReady()) return;
    platform::machine().screen().clearWindow();
    // The blink bit blinks again once the art that read it as a bright background is gone.
    platform::machine().screen().setBrightBackgrounds(false);
    switch (callerLink().emulation) {
    // Only the BBS terminals home the cursor on ESC[2J.
    case EmulationMode::Ansi: writeRemoteLine("\x1b[2J\x1b[H", 0); break;
    case EmulationMode::Plain:
    case EmulationMode::Avatar: writeRemoteLine("\x0c", 0); break;
    }
}

void moveCursor(uint8_t count, char direction) {
    platform::Screen& screen = platform::machine().screen();
    int x = screen.cursorX();
    int y = screen.cursorY();
    switch (direction) {
    case 'L': case 'l': x -= count; break;
    case 'R': case 'r': x += count; break;
    case 'D': case 'd': y += count; break;
    case 'U': case 'u': y -= count; break;
    default: door().result = ResultCode::BadDirection; return;
    }
    // Clamped to the screen, not the window: a move that would leave the window is
    // ignored by the console rather than stopped at its edge.
    screen.gotoXY(std::clamp(x, 1, 80), std::clamp(y, 1, 25));
}

}  // namespace doorkit
