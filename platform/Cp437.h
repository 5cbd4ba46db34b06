// The PC's code page 437 against Unicode, for the screen's dumps, the presenter and the
// keyboard's decoding of typed UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// CP437 code to its Unicode code point (all 256, control pictures included).
char32_t cp437ToUnicode(uint8_t code);
// Unicode code point back to CP437; returns -1 when it has no CP437 glyph.
int unicodeToCp437(char32_t cp);
// A code point of the Basic Multilingual Plane as UTF-8.
std::string utf8Of(char32_t cp);
// CP437 code to UTF-8 text.
std::string cp437ToUtf8(uint8_t code);
std::string cp437ToUtf8(std::string_view bytes);

// The UTF-8 character at the head of bytes. Whole: cp and length are set. Partial: bytes
// end inside a character that is sound so far. Invalid: they do not begin one (a stray or
// cut byte, an overlong form, a surrogate, or beyond U+10FFFF).
enum class Utf8 { Whole, Partial, Invalid };
Utf8 decodeUtf8(std::string_view bytes, char32_t& cp, size_t& length);

}  // namespace platform
