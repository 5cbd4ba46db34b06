// The PC's code page 437 against Unicode, for the screen's dumps, the presenter and the
// keyboard's decoding of typed UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// The codes the PC's teletype acts on (bell, backspace, line feed, carriage return); every
// other code shows as its glyph.
constexpr bool isTeletypeControl(uint8_t code) { return code == 7 || code == 8 || code == 10 || code == 13; }

// The codes an interpreter hands the screen as runs of plain glyphs: all but the teletype's
// controls and the interpreter's own special codes.
struct GlyphTable {
    std::array<bool, 256> plain{};
    // The highest code that is not plain: a run of codes above it needs no look-up.
    uint8_t lastSpecial = 0;
    constexpr bool operator[](uint8_t code) const { return plain[code]; }
};
constexpr GlyphTable plainGlyphs(std::initializer_list<uint8_t> special) {
    GlyphTable table;
    for (int code = 0; code < 256; ++code) table.plain[code] = !isTeletypeControl(static_cast<uint8_t>(code));
    for (uint8_t code : special) table.plain[code] = false;
    for (int code = 0; code < 256; ++code)
        if (!table.plain[code]) table.lastSpecial = static_cast<uint8_t>(code);
    return table;
}

// CP437 code to its Unicode code point (all 256, control pictures included).
char32_t cp437ToUnicode(uint8_t code);
// Unicode code point back to CP437; returns -1 when it has no CP437 glyph.
int unicodeToCp437(char32_t cp);
// A code point of the Basic Multilingual Plane as UTF-8.
std::string utf8Of(char32_t cp);
// CP437 code to UTF-8 text: one code's glyph from a table made once (presenters ask for
// every cell), and a whole text.
std::string_view cp437ToUtf8(uint8_t code);
std::string cp437ToUtf8(std::string_view bytes);

// The UTF-8 character at the head of bytes. Whole: cp and length are set. Partial: bytes
// end inside a character that is sound so far. Invalid: they do not begin one (a stray or
// cut byte, an overlong form, a surrogate, or beyond U+10FFFF).
enum class Utf8 { Whole, Partial, Invalid };
Utf8 decodeUtf8(std::string_view bytes, char32_t& cp, size_t& length);

}  // namespace platform
