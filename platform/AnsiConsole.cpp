#include "AnsiConsole.h"

#include <algorithm>

namespace platform {

namespace {
constexpr uint8_t Esc = 27;
// ANSI colour numbers 0-7 (black red green yellow blue magenta cyan white) in PC order.
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool isLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool isTeletypeControl(uint8_t b) { return b == 7 || b == 8 || b == 10 || b == 13; }
}  // namespace

// The final letters the driver knew. Any other letter ends the sequence and shows itself.
const AnsiConsole::Command AnsiConsole::commands_[] = {
    {'H', &AnsiConsole::cursorPosition}, {'f', &AnsiConsole::cursorPosition},
    {'A', &AnsiConsole::cursorUp},       {'B', &AnsiConsole::cursorDown},
    {'C', &AnsiConsole::cursorForward},  {'D', &AnsiConsole::cursorBack},
    {'J', &AnsiConsole::eraseDisplay},   {'K', &AnsiConsole::eraseLine},
    {'s', &AnsiConsole::saveCursor},     {'u', &AnsiConsole::restoreCursor},
    {'m', &AnsiConsole::selectGraphics}, {'h', &AnsiConsole::setMode},
    {'l', &AnsiConsole::resetMode},
    // Cursor report and key reassignment: the driver knew them; a viewer answers neither,
    // and art must never be able to rebind the user's keys.
    {'n', &AnsiConsole::ignore},         {'p', &AnsiConsole::ignore},
};

void AnsiConsole::reset() {
    state_ = State::Text;
    count_ = 0;
    wrap_ = true;
    savedCol_ = savedRow_ = 1;
}

void AnsiConsole::write(std::string_view bytes) {
    for (unsigned char c : bytes) write(static_cast<uint8_t>(c));
    screen_.wrote();
}

void AnsiConsole::write(uint8_t byte) {
    switch (state_) {
    case State::Text:
        if (byte == Esc)
            state_ = State::Escape;
        else
            glyph(byte);
        return;
    case State::Escape:
        if (byte == '[') {
            state_ = State::Parameters;
            count_ = 0;
            params_.fill(0);
        } else {
            // The driver drops a lone ESC and shows what follows it, even another ESC.
            state_ = State::Text;
            glyph(byte);
        }
        return;
    case State::Parameters:
        parameterByte(byte);
        return;
    case State::Quoted:
        if (byte == '"') state_ = State::Parameters;
        return;
    }
}

void AnsiConsole::parameterByte(uint8_t byte) {
    if (byte >= '0' && byte <= '9') {
        if (count_ == 0) count_ = 1;
        uint8_t& p = params_[count_ - 1];
        p = static_cast<uint8_t>(p * 10 + (byte - '0'));  // wraps at 256, as in the driver
    } else if (byte == ';') {
        if (count_ == 0) count_ = 1;
        if (count_ < MaxParams) ++count_;
    } else if (byte == '=' || byte == '?') {
        // ESC[=7h and ESC[?7h mean ESC[7h.
    } else if (byte == '"') {
        state_ = State::Quoted;  // key reassignment text; skipped
    } else if (isLetter(byte)) {
        state_ = State::Text;
        finish(byte);
    } else {
        // Not part of any sequence: the sequence is dropped and the byte shown.
        state_ = State::Text;
        write(byte);
    }
}

void AnsiConsole::finish(uint8_t letter) {
    for (const Command& c : commands_) {
        if (c.letter == static_cast<char>(letter)) {
            (this->*c.run)();
            return;
        }
    }
    glyph(letter);
}

bool AnsiConsole::wholeScreenWindow() const {
    return screen_.windowLeft() == 1 && screen_.windowTop() == 1 && screen_.windowRight() == Screen::Cols &&
           screen_.windowBottom() == Screen::Rows;
}

void AnsiConsole::glyph(uint8_t byte) {
    // With wrapping off, writing the last column overwrites it and the cursor stays.
    bool atLastColumn = screen_.cursorCol() == Screen::Cols;
    if (!wrap_ && atLastColumn && !isTeletypeControl(byte)) {
        screen_.putCell(Screen::Cols, screen_.cursorRow(), byte, screen_.attribute());
        return;
    }
    if (beforeFullScroll && screen_.cursorRow() == Screen::Rows && wholeScreenWindow()) {
        bool scrolls = byte == 10 || (!isTeletypeControl(byte) && atLastColumn);
        if (scrolls) beforeFullScroll();
    }
    screen_.teletype(byte);
}

void AnsiConsole::cursorPosition() {
    int row = countOrOne(0);
    int col = countOrOne(1);
    if (row > Screen::Rows) return;  // the driver ignores the whole sequence
    screen_.setCursorAbsolute(std::min(col, Screen::Cols), row);
}

void AnsiConsole::cursorUp() {
    screen_.setCursorAbsolute(screen_.cursorCol(), std::max(1, screen_.cursorRow() - countOrOne(0)));
}

void AnsiConsole::cursorDown() {
    screen_.setCursorAbsolute(screen_.cursorCol(), std::min(Screen::Rows, screen_.cursorRow() + countOrOne(0)));
}

void AnsiConsole::cursorForward() {
    screen_.setCursorAbsolute(std::min(Screen::Cols, screen_.cursorCol() + countOrOne(0)), screen_.cursorRow());
}

void AnsiConsole::cursorBack() {
    screen_.setCursorAbsolute(std::max(1, screen_.cursorCol() - countOrOne(0)), screen_.cursorRow());
}

// J clears the whole screen whatever its parameter.
void AnsiConsole::eraseDisplay() {
    for (int r = 1; r <= Screen::Rows; ++r)
        for (int c = 1; c <= Screen::Cols; ++c) screen_.putCell(c, r, ' ', screen_.attribute());
    screen_.setCursorAbsolute(1, 1);
}

// K clears to the end of the line whatever its parameter.
void AnsiConsole::eraseLine() {
    for (int c = screen_.cursorCol(); c <= Screen::Cols; ++c)
        screen_.putCell(c, screen_.cursorRow(), ' ', screen_.attribute());
}

void AnsiConsole::saveCursor() {
    savedCol_ = screen_.cursorCol();
    savedRow_ = screen_.cursorRow();
}

void AnsiConsole::restoreCursor() { screen_.setCursorAbsolute(savedCol_, savedRow_); }

void AnsiConsole::selectGraphics() {
    uint8_t a = screen_.attribute();
    int n = std::max(count_, 1);  // ESC[m is ESC[0m
    for (int i = 0; i < n; ++i) {
        int v = parameter(i);
        if (v == 0)
            a = 0x07;
        else if (v == 1)
            a |= 0x08;
        else if (v == 4)
            a = static_cast<uint8_t>((a & 0xF8) | 0x01);  // underline shows as blue on colour cards
        else if (v == 5)
            a |= 0x80;
        else if (v == 7)
            a = static_cast<uint8_t>((a & 0x80) | 0x70);
        else if (v == 8)
            a = static_cast<uint8_t>(a & 0x88);
        else if (v >= 30 && v <= 37)
            a = static_cast<uint8_t>((a & 0xF8) | kPcColour[v - 30]);
        else if (v >= 40 && v <= 47)
            a = static_cast<uint8_t>((a & 0x8F) | (kPcColour[v - 40] << 4));
    }
    screen_.setAttribute(a);
}

// Mode 7 is line wrap; the others are video modes, which change nothing here.
void AnsiConsole::setMode() {
    for (int i = 0; i < std::max(count_, 1); ++i)
        if (parameter(i) == 7) wrap_ = true;
}

void AnsiConsole::resetMode() {
    for (int i = 0; i < std::max(count_, 1); ++i)
        if (parameter(i) == 7) wrap_ = false;
}

}  // namespace platform
