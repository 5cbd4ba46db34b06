// Art on the local screen: the kit's own ANSI and AVATAR interpreters (the local console
// knows no escape codes). The caller always gets the bytes unchanged; only the local
// screen is interpreted.
#include "TextDisplay.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "DoorSession.h"
#include "DoorState.h"
#include "Link.h"
#include "Output.h"
#include "Pen.h"
#include "TextHelpers.h"
#include "Cp437.h"
#include "Machine.h"
#include "PcColours.h"

namespace doorkit {

namespace {

constexpr unsigned char Esc = 27;
constexpr unsigned char AvatarCommand = 22;
constexpr unsigned char AvatarRepeat = 25;
constexpr unsigned char FormFeed = 12;

constexpr auto finalLetters = [] {
    std::array<bool, 256> final{};
    // t: the 24-bit colour of today's editors
    for (unsigned char c : std::string_view("ABCDHJKfmstu")) final[c] = true;
    return final;
}();

// The low 8 bits of the parameter's number; plain digits, as art has them, read here at
// once, anything else as the kit reads numbers.
uint8_t low8(std::string_view text) {
    if (text.size() <= 9) {
        uint32_t v = 0;
        bool digits = true;
        for (char c : text) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            v = v * 10 + uint32_t(c - '0');
        }
        if (digits) return uint8_t(v);
    }
    return uint8_t(textToNumber(text));
}

// Bytes each interpreter shows as plain glyphs: runs of them go to the screen a row's
// stretch at a time. The teletype's own controls take the full rule.
constexpr platform::GlyphTable ansiPlain = platform::plainGlyphs({Esc});
constexpr platform::GlyphTable avatarPlain = platform::plainGlyphs({FormFeed, AvatarCommand, AvatarRepeat});

// Writes the run of plain glyphs at text[i]; answers how many were taken (at least one:
// the glyph at the window's edge goes through the teletype's wrap and scroll).
std::size_t putRun(std::string_view text, std::size_t i, const platform::GlyphTable& plain) {
    platform::Screen& screen = platform::machine().screen();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    std::size_t at = i;
    while (at < text.size() && plain[bytes[at]]) {
        std::size_t put = screen.putGlyphs(bytes + at, text.size() - at, plain);
        if (put == 0) {
            screen.teletype(bytes[at]);
            put = 1;
        }
        at += put;
    }
    return at - i;
}

// A 7 in the art rings on the local screen too: localBell silences the text writer only.
void putChar(unsigned char c) { platform::machine().screen().teletype(c); }

void putChars(std::string_view text) {
    for (unsigned char c : text) putChar(c);
}

// SGR works on the pen: each number of the sequence is applied in turn, then the pen
// gives the attribute.
void renditionApply(Pen& p, uint8_t n) {
    if (n == 0) {
        p.foreground = 7, p.background = 0, p.bold = false, p.blink = false;
    } else if (n == 1) {
        p.bold = true;
    } else if (n == 4) {
        p.foreground = 4;  // red, not underline: the kit's own reading
    } else if (n == 5) {
        p.blink = true;
    } else if (n == 7) {
        p.foreground = 0, p.background = 7, p.bold = false, p.blink = false;
    } else if (n == 8) {
        p.foreground = 0, p.background = 0, p.bold = false, p.blink = false;
    } else if (n >= 30 && n <= 37) {
        p.foreground = platform::pcColourOfAnsi(n - 30);
    } else if (n >= 40 && n <= 47) {
        p.background = platform::pcColourOfAnsi(n - 40);
    }
}

// A 24-bit colour as the nearest of the sixteen: a bright one is its base colour with
// bold, or for a background with blink where the screen shows blink as bright.
void renditionRgb(Pen& p, bool background, const uint8_t* rgb) {
    const uint8_t pc = platform::nearestPcColour({rgb[0], rgb[1], rgb[2]});
    if (!background) {
        p.foreground = pc & 7, p.bold = pc >= 8;
    } else {
        p.background = pc & 7;
        if (platform::machine().screen().brightBackgrounds()) p.blink = pc >= 8;
    }
}

// The numbers of an m in order; 38;2;R;G;B and 48;2;R;G;B are read whole.
void rendition(const uint8_t* n, std::size_t parts) {
    Pen& p = pen();
    for (std::size_t k = 0; k < parts; ++k) {
        if ((n[k] == 38 || n[k] == 48) && k + 4 < parts && n[k + 1] == 2) {
            renditionRgb(p, n[k] == 48, n + k + 2);
            k += 4;
        } else {
            renditionApply(p, n[k]);
        }
    }
    applyPen();
}

// ESC[0;R;G;Bt is the foreground, ESC[1;R;G;Bt the background; any other t does nothing.
void editorColour(const uint8_t* n, std::size_t parts) {
    if (parts != 4 || n[0] > 1) return;
    renditionRgb(pen(), n[0] == 1, n + 1);
    applyPen();
}

// Window-relative; the screen ignores a position outside the window.
void placeCursor(int row, int column) {
    platform::machine().screen().gotoXY(column == 0 ? 1 : column, row == 0 ? 1 : row);
}

void moveBy(unsigned char final, uint8_t count) {
    static constexpr char direction[] = {'U', 'D', 'R', 'L'};
    moveCursor(count == 0 ? 1 : count, direction[final - 'A']);
}

// The actions that take no number.
void plainAction(unsigned char final) {
    DoorState& d = door();
    platform::Screen& screen = platform::machine().screen();
    switch (final) {
    case 'J': screen.clearWindow(); break;
    case 'K': screen.clearToEndOfLine(); break;
    case 's':
        d.savedCursorX = uint8_t(screen.cursorX());
        d.savedCursorY = uint8_t(screen.cursorY());
        break;
    case 'u': screen.gotoXY(d.savedCursorX, d.savedCursorY); break;
    }
}

// Any parameter text, read as the kit reads numbers.
void ansiAction(unsigned char final, std::string_view params) {
    switch (final) {
    case 'H': case 'f': {
        std::size_t semi = params.find(';');
        if (params.empty())
            placeCursor(1, 1);
        else if (semi == std::string_view::npos)
            placeCursor(low8(params), 1);
        else
            placeCursor(low8(params.substr(0, semi)), low8(params.substr(semi + 1)));
        break;
    }
    case 'A': case 'B': case 'C': case 'D': moveBy(final, low8(params)); break;
    case 'm': case 't': {
        std::vector<uint8_t> n;
        std::size_t start = 0;
        for (;;) {
            std::size_t semi = params.find(';', start);
            n.push_back(low8(params.substr(start, semi == std::string_view::npos ? semi : semi - start)));
            if (semi == std::string_view::npos) break;
            start = semi + 1;
        }
        final == 'm' ? rendition(n.data(), n.size()) : editorColour(n.data(), n.size());
        break;
    }
    default: plainAction(final);
    }
}

// Parameters of digits and ";" only, as nearly all art has them, taken as numbers in the
// same pass that looks for the final letter. Acts as ansiAction would on their text.
constexpr std::size_t MaxQuickParts = 16;
void quickAction(unsigned char final, const uint8_t* n, std::size_t parts, bool empty) {
    switch (final) {
    case 'H': case 'f':
        if (empty) placeCursor(1, 1);
        else placeCursor(n[0], parts == 1 ? 1 : parts == 2 ? n[1] : 0);  // "5;10;3" reads column 0
        break;
    case 'A': case 'B': case 'C': case 'D': moveBy(final, parts == 1 ? n[0] : 0); break;
    case 'm': rendition(n, parts); break;
    case 't': editorColour(n, parts); break;
    default: plainAction(final);
    }
}

void drawAnsi(std::string_view text) {
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        unsigned char c = text[i];
        if (ansiPlain[c]) {
            i += putRun(text, i, ansiPlain);
            continue;
        }
        if (c != Esc || i + 1 >= size || text[i + 1] != '[') {
            putChar(c);
            ++i;
            continue;
        }
        std::size_t start = i + 2, end = start;
        uint8_t numbers[MaxQuickParts];
        std::size_t parts = 1, digits = 0;
        uint32_t value = 0;
        bool quick = true;
        for (; end < size; ++end) {
            unsigned char p = text[end];
            if (p >= '0' && p <= '9') {
                value = value * 10 + (p - '0');
                quick = quick && ++digits <= 9;
            } else if (p == ';') {
                if (parts == MaxQuickParts) quick = false;
                else numbers[parts++ - 1] = uint8_t(value);
                value = 0, digits = 0;
            } else {
                break;
            }
        }
        if (quick && end < size && finalLetters[static_cast<unsigned char>(text[end])]) {
            numbers[parts - 1] = uint8_t(value);
            quickAction(static_cast<unsigned char>(text[end]), numbers, parts, end == start);
            i = end + 1;
            continue;
        }
        // Every character up to the first final letter is a parameter, unknown finals
        // and all, so an unsupported sequence runs on into the next one.
        while (end < size && !finalLetters[static_cast<unsigned char>(text[end])]) ++end;
        if (end == size) {
            // Cut off before its final letter: shown as the characters it came as.
            putChars(text.substr(i));
            return;
        }
        ansiAction(static_cast<unsigned char>(text[end]), text.substr(start, end - start));
        i = end + 1;
    }
}

void drawAvatar(std::string_view text) {
    platform::Screen& screen = platform::machine().screen();
    std::size_t n = text.size();
    std::size_t i = 0;
    // A command whose argument bytes lie past the text's end is drawn as its characters,
    // as an ANSI sequence cut off is.
    auto literal = [&](std::size_t count) {
        putChars(text.substr(i, count));
        i += count;
    };
    while (i < n) {
        unsigned char c = text[i];
        if (avatarPlain[c]) {
            i += putRun(text, i, avatarPlain);
        } else if (c == FormFeed) {
            takeAttribute(pen(), 3);
            applyPen();
            screen.clearWindow();
            ++i;
        } else if (c == AvatarCommand && i + 1 < n) {
            unsigned char command = text[i + 1];
            switch (command) {
            case 1:
                if (i + 2 >= n) return literal(n - i);
                takeAttribute(pen(), uint8_t(text[i + 2]));
                applyPen();
                i += 3;
                break;
            case 2: {
                Pen& p = pen();
                uint8_t a = penAttribute(p);
                p.blink = true;
                takeAttribute(p, a < 128 ? uint8_t(a + 128) : a);
                applyPen();
                i += 2;
                break;
            }
            case 3: moveCursor(1, 'U'); i += 2; break;
            case 4: moveCursor(1, 'D'); i += 2; break;
            case 5: moveCursor(1, 'L'); i += 2; break;
            case 6: moveCursor(1, 'R'); i += 2; break;
            case 7: screen.clearToEndOfLine(); i += 2; break;
            case 8:
                if (i + 3 >= n) return literal(n - i);
                screen.gotoXY(uint8_t(text[i + 3]), uint8_t(text[i + 2]));
                i += 4;
                break;
            default: literal(2); break;
            }
        } else if (c == AvatarRepeat && i + 1 < n) {
            if (i + 2 >= n) return literal(n - i);
            putChars(repeatText(text.substr(i + 1, 1), uint8_t(text[i + 2])));
            i += 3;
        } else {
            putChar(c);
            ++i;
        }
    }
}

void writeInterpreted(std::string_view text, int16_t lineEnds, EmulationMode mode, void (*draw)(std::string_view)) {
    if (!checkReady()) return;
    DoorState& d = door();
    if (callerLink().emulation != mode) {
        d.result = ResultCode::WrongEmulation;
        return;
    }
    platform::Screen& screen = platform::machine().screen();
    if (d.localOutput) {
        platform::Screen::Batch piece(screen);
        draw(text);
    }
    writeRemoteLine(text, lineEnds);
    if (d.localOutput)
        for (int i = 0; i < lineEnds; ++i) screen.lineEnd();
}

}  // namespace

void writeAnsiText(std::string_view text, int16_t lineEnds) {
    writeInterpreted(text, lineEnds, EmulationMode::Ansi, drawAnsi);
}

void writeAvatarText(std::string_view text, int16_t lineEnds) {
    writeInterpreted(text, lineEnds, EmulationMode::Avatar, drawAvatar);
}

std::size_t artPieceLength(std::string_view text, std::size_t at, EmulationMode kind) {
    const std::size_t n = text.size();
    const auto c = static_cast<unsigned char>(text[at]);
    const std::size_t rest = n - at;
    if (kind == EmulationMode::Ansi && c == Esc && rest >= 2 && text[at + 1] == '[') {
        for (std::size_t end = at + 2; end < n; ++end)
            if (finalLetters[static_cast<unsigned char>(text[end])]) return end - at + 1;
        return rest;
    }
    if (kind == EmulationMode::Avatar && rest >= 2) {
        if (c == AvatarRepeat) return rest < 3 ? rest : 3;
        if (c == AvatarCommand) {
            std::size_t length = text[at + 1] == 1 ? 3 : text[at + 1] == 8 ? 4 : 2;
            return rest < length ? rest : length;
        }
    }
    return 1;
}

}  // namespace doorkit
