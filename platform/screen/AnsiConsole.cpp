#include "AnsiConsole.h"

#include <algorithm>

#include "Cp437.h"
#include "PcColours.h"

namespace platform {

namespace {
constexpr uint8_t Esc = 27;

constexpr bool isLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
}  // namespace

// The final letters the driver knew. Any other letter ends the sequence and shows itself.
constexpr AnsiConsole::Command AnsiConsole::commands_[16] = {
    {'H', &run<&AnsiConsole::cursorPosition>}, {'f', &run<&AnsiConsole::cursorPosition>},
    {'A', &run<&AnsiConsole::cursorUp>},       {'B', &run<&AnsiConsole::cursorDown>},
    {'C', &run<&AnsiConsole::cursorForward>},  {'D', &run<&AnsiConsole::cursorBack>},
    {'J', &run<&AnsiConsole::eraseDisplay>},   {'K', &run<&AnsiConsole::eraseLine>},
    {'s', &run<&AnsiConsole::saveCursor>},     {'u', &run<&AnsiConsole::restoreCursor>},
    {'m', &run<&AnsiConsole::selectGraphics>}, {'h', &run<&AnsiConsole::setMode>},
    {'l', &run<&AnsiConsole::resetMode>},
    // Today's editors give a 24-bit colour this way; the driver never saw it.
    {'t', &run<&AnsiConsole::editorColour>},
    // Cursor report and key reassignment: the driver knew them; a viewer answers neither,
    // and art must never be able to rebind the user's keys.
    {'n', &run<&AnsiConsole::ignore>},         {'p', &run<&AnsiConsole::ignore>},
};

constexpr std::array<AnsiConsole::Handler, 128> AnsiConsole::handlerOf_ = [] {
    std::array<Handler, 128> byLetter{};
    for (const Command& c : commands_) byLetter[static_cast<uint8_t>(c.letter)] = c.run;
    return byLetter;
}();

namespace {

// Bytes that the teletype shows as glyphs with no further rule: all but ESC and the four
// controls it acts on. They go to the screen a row's stretch at a time; the one at the
// window's right edge (where it wraps, scrolls or, with wrapping off, stays) goes through
// the full rule.
constexpr GlyphTable kPlain = plainGlyphs({Esc});

// What each SGR number does to the attribute: (attribute & keep) | set. 0 resets to 7;
// 1 intensity; 4 blue foreground (underline on a colour card); 5 blink; 7 black on light
// grey; 8 black on black keeping intensity and blink; 30-37 and 40-47 the colours in PC
// order; every other number is ignored (38;2 and 48;2 are read before this table).
struct Rendition {
    uint8_t keep = 0xFF, set = 0;
};
constexpr auto kRendition = [] {
    std::array<Rendition, 256> r{};
    r[0] = {0x00, 0x07};
    r[1] = {0xFF, 0x08};
    r[4] = {0xF8, 0x01};
    r[5] = {0xFF, 0x80};
    r[7] = {0x80, 0x70};
    r[8] = {0x88, 0x00};
    for (int i = 0; i < 8; ++i) {
        r[30 + i] = {0xF8, pcColourOfAnsi(i)};
        r[40 + i] = {0x8F, static_cast<uint8_t>(pcColourOfAnsi(i) << 4)};
    }
    return r;
}();

uint8_t rendered(uint8_t attr, uint8_t sgr) {
    const Rendition r = kRendition[sgr];
    return static_cast<uint8_t>((attr & r.keep) | r.set);
}

}  // namespace

void AnsiConsole::reset() {
    state_ = State::Text;
    count_ = 1;
    wrap_ = true;
    savedCol_ = savedRow_ = 1;
}

void AnsiConsole::write(std::string_view bytes) {
    Screen::Batch piece(screen_);
    interpret(bytes);
}

void AnsiConsole::interpret(std::string_view bytes) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint8_t* const end = p + bytes.size();
    while (p < end) {
        switch (state_) {
        case State::Text:
            // Text and whole sequences within the write, without going round the states.
            for (;;) {
                p += screen_.putGlyphs(p, static_cast<size_t>(end - p), kPlain);
                if (p == end) return;
                const uint8_t byte = *p++;
                if (byte != Esc) {
                    glyph(byte);  // a control, or a glyph at the window's right edge
                    continue;
                }
                if (p == end || *p != '[') {
                    state_ = State::Escape;
                    break;
                }
                ++p;
                beginSequence();
                p = parameters(p, end);
                if (state_ != State::Text) break;
            }
            break;
        case State::Escape: {
            uint8_t byte = *p++;
            if (byte == '[') {
                beginSequence();
            } else {
                // The driver drops a lone ESC and shows what follows it, even another ESC.
                state_ = State::Text;
                glyph(byte);
            }
            break;
        }
        case State::Parameters:
            p = parameters(p, end);
            break;
        case State::Quoted:
            while (p < end && *p != '"') ++p;
            if (p < end) {
                ++p;
                state_ = State::Parameters;
            }
            break;
        }
    }
}

// A sequence starts with one parameter of 0, which digits may change: to every handler a
// missing parameter reads as 0, so ESC[m is ESC[0m.
[[gnu::always_inline]] inline void AnsiConsole::beginSequence() {
    state_ = State::Parameters;
    count_ = 1;
    params_[0] = 0;
    colours_ = screen_.attribute();
}

// Takes the bytes of a sequence up to its end or the end of the write; returns where it
// stopped. A byte that does not belong to any sequence ends it unused: it is then taken
// again as text.
[[gnu::always_inline]] inline const uint8_t* AnsiConsole::parameters(const uint8_t* p, const uint8_t* end) {
    // The parameter being read stays in a register until the sequence stops.
    uint8_t* slot = &params_[static_cast<size_t>(count_ - 1)];
    uint8_t* const lastSlot = &params_[MaxParams - 1];
    uint8_t value = *slot;
    // The attribute as an m would leave it with the numbers so far, kept as they come so
    // that a colour change's end has nothing left to work out.
    uint8_t colours = colours_;
    for (; p < end; ++p) {
        const uint8_t byte = *p;
        if (const uint8_t digit = static_cast<uint8_t>(byte - '0'); digit < 10) {
            value = static_cast<uint8_t>(value * 10 + digit);  // wraps at 256, as in the driver
        } else if (byte == ';') {
            *slot = value;
            colours = rendered(colours, value);
            if (slot < lastSlot) {  // past the last, the numbers run into it
                ++slot;
                value = 0;
            }
        } else if (byte != '=' && byte != '?') {  // ESC[=7h and ESC[?7h mean ESC[7h
            *slot = value;
            // After a quote's text the number goes on, so it is not applied yet.
            colours_ = byte == '"' ? colours : rendered(colours, value);
            count_ = static_cast<int>(slot - params_.data()) + 1;
            return endSequence(p);
        }
    }
    *slot = value;
    colours_ = colours;
    count_ = static_cast<int>(slot - params_.data()) + 1;
    return p;
}

// The byte at p ends the sequence: a final letter runs its command, a quote begins the
// text of a key reassignment, anything else drops the sequence and is taken again as text.
[[gnu::always_inline]] inline const uint8_t* AnsiConsole::endSequence(const uint8_t* p) {
    const uint8_t byte = *p;
    if (byte == '"') {
        state_ = State::Quoted;
        return p + 1;
    }
    state_ = State::Text;
    if (!isLetter(byte)) return p;
    finish(byte);
    return p + 1;
}

[[gnu::always_inline]] inline void AnsiConsole::finish(uint8_t letter) {
    // A colour change is most of what art's sequences are: called straight, not through the table.
    if (letter == 'm')
        selectGraphics();
    else if (Handler command = handlerOf_[letter & 0x7F])
        command(*this);
    else
        glyph(letter);
}

void AnsiConsole::glyph(uint8_t byte) {
    // With wrapping off, writing the last column overwrites it and the cursor stays.
    bool atLastColumn = screen_.cursorCol() == screen_.cols();
    if (!wrap_ && atLastColumn && !isTeletypeControl(byte)) {
        screen_.putCell(screen_.cols(), screen_.cursorRow(), byte, screen_.attribute());
        return;
    }
    screen_.teletype(byte);
}

void AnsiConsole::cursorPosition() {
    int row = countOrOne(0);
    int col = countOrOne(1);
    if (row > Screen::Rows) return;  // the driver ignores the whole sequence
    screen_.setCursorAbsolute(std::min(col, screen_.cols()), row);
}

void AnsiConsole::cursorUp() {
    screen_.setCursorAbsolute(screen_.cursorCol(), std::max(1, screen_.cursorRow() - countOrOne(0)));
}

void AnsiConsole::cursorDown() {
    screen_.setCursorAbsolute(screen_.cursorCol(), std::min(Screen::Rows, screen_.cursorRow() + countOrOne(0)));
}

void AnsiConsole::cursorForward() {
    screen_.setCursorAbsolute(std::min(screen_.cols(), screen_.cursorCol() + countOrOne(0)), screen_.cursorRow());
}

void AnsiConsole::cursorBack() {
    screen_.setCursorAbsolute(std::max(1, screen_.cursorCol() - countOrOne(0)), screen_.cursorRow());
}

// J clears the whole screen whatever its parameter.
void AnsiConsole::eraseDisplay() {
    screen_.fillCells(1, 1, screen_.cols() * Screen::Rows, Cell{' ', screen_.attribute()});
    screen_.setCursorAbsolute(1, 1);
}

// K clears to the end of the line whatever its parameter.
void AnsiConsole::eraseLine() {
    screen_.fillCells(screen_.cursorCol(), screen_.cursorRow(), screen_.cols() - screen_.cursorCol() + 1,
                      Cell{' ', screen_.attribute()});
}

void AnsiConsole::saveCursor() {
    savedCol_ = screen_.cursorCol();
    savedRow_ = screen_.cursorRow();
}

void AnsiConsole::restoreCursor() { screen_.setCursorAbsolute(savedCol_, savedRow_); }

[[gnu::always_inline]] inline void AnsiConsole::selectGraphics() {
    // What nearly all art gives: a few numbers, none of them a 24-bit colour (that takes
    // five), applied one by one as they came.
    if (count_ < 5) return screen_.setAttribute(colours_);
    selectManyGraphics();
}

void AnsiConsole::selectManyGraphics() {
    uint8_t a = screen_.attribute();
    for (int i = 0; i < count_; ++i) {
        const uint8_t p = params_[static_cast<size_t>(i)];
        // 38;2;R;G;B and 48;2;R;G;B, from today's editors, whole or not at all.
        if (i + 4 < count_ && (p == 38 || p == 48) && params_[static_cast<size_t>(i) + 1] == 2) {
            a = withRgb(a, p == 48, i + 2);
            i += 4;
            continue;
        }
        a = rendered(a, p);
    }
    screen_.setAttribute(a);
}

// ESC[0;R;G;Bt sets the foreground, ESC[1;R;G;Bt the background; any other t is dropped.
void AnsiConsole::editorColour() {
    if (count_ == 4 && params_[0] <= 1) screen_.setAttribute(withRgb(screen_.attribute(), params_[0] == 1, 1));
}

// The attribute with the nearest of the PC colours to the red, green and blue from
// parameter at on. A background takes a bright colour only where the screen shows the
// blink bit as one; elsewhere it takes that colour's base one and keeps the blink bit,
// so that a 24-bit colour never makes the art blink.
uint8_t AnsiConsole::withRgb(uint8_t attr, bool background, int at) const {
    const uint8_t pc = nearestPcColour(Rgb{params_[at], params_[at + 1], params_[at + 2]});
    if (!background) return static_cast<uint8_t>((attr & 0xF0) | pc);
    if (screen_.brightBackgrounds()) return static_cast<uint8_t>((attr & 0x0F) | (pc << 4));
    return static_cast<uint8_t>((attr & 0x8F) | ((pc & 7) << 4));
}

// Mode 7 is line wrap; the others are video modes, which change nothing here.
void AnsiConsole::setMode() {
    for (int i = 0; i < count_; ++i)
        if (parameter(i) == 7) wrap_ = true;
}

void AnsiConsole::resetMode() {
    for (int i = 0; i < count_; ++i)
        if (parameter(i) == 7) wrap_ = false;
}

}  // namespace platform
