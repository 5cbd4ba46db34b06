// The PC's ROM fonts, all 256 CP437 glyphs, read through FreeType from the Debian package
// fonts-pc (pixel outlines, one square per dot, so a render at the face's own size gives
// the ROM's dots exactly). No bitmap of a font is kept in the source.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

enum class PcFontName { Vga, Ega };

// The face a SAUCE font name asks for. "IBM VGA" (the default, also for an empty name)
// and "IBM EGA" (8x14) are known, with or without " 437" after them; any other name
// falls back to the VGA face, and known is false.
PcFontName pcFontNamed(std::string_view name, bool& known);

// The file of the 8-dot cut of a face, in the package's folder.
std::string pcFontFile(PcFontName font);

struct PcFace;

struct PcFont {
    static constexpr int Width = 8;
    static constexpr int MaxHeight = 16;
    int height = 16;  // dots a glyph is tall: 16 for the VGA, 14 for the EGA
    // Each glyph's rows from the top, the leftmost dot in bit 7, once drawn.
    std::array<std::array<uint8_t, MaxHeight>, 256> rows{};
    // A glyph is drawn from the face the first time it is needed: art uses few of them, and
    // a picture is made by a process of its own.
    std::array<bool, 256> drawn{};
    void draw(uint8_t code) {
        if (!drawn[code]) drawGlyph(code);
    }
    void drawAll() {
        for (int code = 0; code < 256; ++code) draw(static_cast<uint8_t>(code));
    }

    std::shared_ptr<PcFace> face;
    int ascent = 0;

private:
    void drawGlyph(uint8_t code);
};

// Opens the 8-dot face in file. False with why (naming the file) when it cannot be read
// or is not a face of 8-dot cells that has every CP437 glyph.
bool loadPcFont(const std::string& file, PcFont& font, std::string& why);

// The ninth dot of a glyph row in a 9-dot cell: the line-drawing codes C0 to DF carry the
// eighth dot on, so their lines join; every other code leaves it blank, as the VGA did.
constexpr bool ninthDot(uint8_t code, uint8_t row) { return code >= 0xC0 && code <= 0xDF && (row & 1) != 0; }

}  // namespace platform
