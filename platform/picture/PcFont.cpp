/*
 * Opens a PC font through FreeType and turns its glyphs into rows of dots, one byte a row with the
 * leftmost dot in 0x80. Loading works out the cell's size and looks up a glyph for each of the 256
 * codes, but draws none; drawGlyph renders one code at a time from the face and indexes kept by
 * the load. The font shares ownership of the face, so FreeType's objects last as long as a holder
 * does.
 */
#include "PcFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cctype>
#include <cerrno>
#include <cstring>

#include "Cp437.h"

#ifndef KIT_PC_FONT_DIR
#define KIT_PC_FONT_DIR "/usr/share/fonts/pc"
#endif

namespace platform {

namespace {

std::string trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return std::string(s);
}

// Ignores case. The casts matter because tolower is undefined for a negative char.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

// The face and the library, let go on every way out.
struct PcFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_UInt index[256] = {};
    // The face goes first, since closing the library frees its faces too. The null tests cover a
    // load that failed halfway.
    ~PcFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// An empty name counts as known. An unknown one also gives Vga, so only the flag tells them apart.
PcFontName pcFontNamed(std::string_view name, bool& known) {
    std::string n = trimmed(name);
    known = true;
    if (n.empty() || sameName(n, "IBM VGA") || sameName(n, "IBM VGA 437")) return PcFontName::Vga;
    if (sameName(n, "IBM EGA") || sameName(n, "IBM EGA 437")) return PcFontName::Ega;
    known = false;
    return PcFontName::Vga;
}

std::string pcFontFile(PcFontName font) {
    return std::string(KIT_PC_FONT_DIR) + (font == PcFontName::Ega ? "/Px_IBM_EGA8.ttf" : "/Px_IBM_VGA8.ttf");
}

bool loadPcFont(const std::string& file, PcFont& font, std::string& why) {
    auto held = std::make_shared<PcFace>();
    PcFace& f = *held;
    auto fail = [&](const std::string& what) {
        why = file + ": " + what;
        return false;
    };
    if (FT_Init_FreeType(&f.library) != 0) return fail("FreeType could not start");
    if (FT_Error e = FT_New_Face(f.library, file.c_str(), 0, &f.face); e != 0) {
        // FreeType's own code for a file that is not there says nothing useful.
        if (e == FT_Err_Cannot_Open_Resource) return fail(std::string(std::strerror(errno ? errno : ENOENT)) +
                                                         " (the PC fonts come with the Debian package fonts-pc)");
        return fail("not a font FreeType can read");
    }
    // The package's faces map Unicode; their other map is Mac Roman, not the code page.
    if (FT_Select_Charmap(f.face, FT_ENCODING_UNICODE) != 0) return fail("the font has no Unicode map");
    // A dot is an equal square: the face's size in dots is the em over the advance of one cell.
    if (FT_Load_Char(f.face, 'A', FT_LOAD_NO_SCALE) != 0 || f.face->glyph->metrics.horiAdvance <= 0)
        return fail("the font has no glyph for A");
    // With Width 8, an advance of 1024 units makes 128 a dot, and an em of 2048 then gives 16
    // pixels. A remainder would mean no whole pixel size fits.
    const long unitsPerDot = f.face->glyph->metrics.horiAdvance / PcFont::Width;
    if (unitsPerDot <= 0 || f.face->units_per_EM % unitsPerDot != 0) return fail("not a face of 8-dot cells");
    const FT_UInt ppem = static_cast<FT_UInt>(f.face->units_per_EM / unitsPerDot);
    if (FT_Set_Pixel_Sizes(f.face, 0, ppem) != 0) return fail("the font cannot be set to its size");
    font.ascent = static_cast<int>(f.face->ascender / unitsPerDot);
    // The descender is negative below the baseline, so subtracting it adds: 1536 and -512 at 128 a
    // dot give 16 rows.
    font.height = static_cast<int>((f.face->ascender - f.face->descender) / unitsPerDot);
    if (font.height < 8 || font.height > PcFont::MaxHeight) return fail("glyphs of an unexpected height");
    for (int code = 0; code < 256; ++code) {
        char32_t cp = cp437ToUnicode(static_cast<uint8_t>(code));
        f.index[code] = FT_Get_Char_Index(f.face, cp);
        // Index 0 means the face lacks the character, which is accepted only for a space.
        if (f.index[code] == 0 && cp != U' ') return fail("no glyph for CP437 code " + std::to_string(code));
    }
    // Dots and marks from a face loaded earlier must not outlive it.
    font.rows = {};
    font.drawn = {};
    font.face = std::move(held);
    return true;
}

// A glyph FreeType cannot draw stays blank; every one was found when the face was opened.
void PcFont::drawGlyph(uint8_t code) {
    drawn[code] = true;
    if (!face || FT_Load_Glyph(face->face, face->index[code], FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING) != 0) return;
    const FT_GlyphSlot g = face->face->glyph;
    const FT_Bitmap& b = g->bitmap;
    for (unsigned y = 0; y < b.rows; ++y) {
        // bitmap_top counts up from the baseline: with ascent 12 and top 10, the bitmap starts at
        // row 2.
        int row = ascent - g->bitmap_top + static_cast<int>(y);
        if (row < 0 || row >= height) continue;
        // The pitch is signed, so the product must be too.
        const unsigned char* bits = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
        for (unsigned x = 0; x < b.width; ++x) {
            int col = g->bitmap_left + static_cast<int>(x);
            // One bit a dot, high bit first: x = 10 is 0x20 of byte 1. Dots outside the cell are
            // dropped.
            if (col >= 0 && col < Width && (bits[x / 8] & (0x80 >> (x % 8))))
                rows[code][row] |= static_cast<uint8_t>(0x80 >> col);
        }
    }
}

}  // namespace platform
