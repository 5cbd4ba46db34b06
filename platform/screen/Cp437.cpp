/*
 * Converts between code page 437 codes, Unicode code points and UTF-8. One 256-entry table drives
 * the code page side: it is indexed directly one way, turned into a hash map for the other, and
 * encoded ahead of time into UTF-8 bytes for display. decodeUtf8 uses no table and no state, so
 * its code point can go straight into unicodeToCp437.
 */
#include "Cp437.h"

#include <array>
#include <unordered_map>

namespace platform {

namespace {
constexpr char32_t kCp437[256] = {
#include "Cp437Table.inc"
};
}  // namespace

char32_t cp437ToUnicode(uint8_t code) { return kCp437[code]; }

int unicodeToCp437(char32_t cp) {
    // Built once, on the first call, and only read afterwards.
    static const std::unordered_map<char32_t, int> reverse = [] {
        std::unordered_map<char32_t, int> m;
        for (int i = 255; i >= 0; --i) m[kCp437[i]] = i;  // lowest code wins: ' ' is 0x20 below
        m[U' '] = 0x20;
        // Look-alikes that keyboards and fonts produce for CP437 glyphs.
        m[U'\u03B2'] = 0xE1; m[U'\u00B5'] = 0xE6; m[U'\u2126'] = 0xEA; m[U'\u2205'] = 0xED;
        m[U'\u2208'] = 0xEE; m[U'\u25B6'] = 0x10; m[U'\u25C0'] = 0x11; m[U'\u00A6'] = 0x7C;
        return m;
    }();
    // Code points below 0x80 return their own number without a look-up, control characters
    // included: U+000D gives 13.
    if (cp < 0x80) return static_cast<int>(cp);
    auto it = reverse.find(cp);
    return it == reverse.end() ? -1 : it->second;
}

std::string utf8Of(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Three bytes carry 16 bits, hence the limit to the Basic Multilingual Plane. U+2588
        // becomes E2 96 88.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

namespace {
// Every glyph of the code page is in the Basic Multilingual Plane: three bytes at most.
struct Utf8Glyph {
    char bytes[3];
    // Needed because bytes has no terminator.
    uint8_t size;
};
constexpr std::array<Utf8Glyph, 256> kCp437Utf8 = [] {
    std::array<Utf8Glyph, 256> table{};
    for (int i = 0; i < 256; ++i) {
        char32_t cp = kCp437[i];
        Utf8Glyph& g = table[i];
        if (cp < 0x80) {
            g = {{static_cast<char>(cp)}, 1};
        } else if (cp < 0x800) {
            g = {{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))}, 2};
        } else {
            g = {{static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (cp & 0x3F))},
                 3};
        }
    }
    return table;
}();
}  // namespace

// The view points into the static table, so it stays valid for the whole run.
std::string_view cp437ToUtf8(uint8_t code) { return {kCp437Utf8[code].bytes, kCp437Utf8[code].size}; }

std::string cp437ToUtf8(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) out += cp437ToUtf8(c);
    return out;
}

// cp and length are written only for Whole; empty input is Partial.
Utf8 decodeUtf8(std::string_view bytes, char32_t& cp, size_t& length) {
    if (bytes.empty()) return Utf8::Partial;
    auto b = static_cast<uint8_t>(bytes[0]);
    if (b < 0x80) {
        cp = b;
        length = 1;
        return Utf8::Whole;
    }
    // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so they get
    // length 0, as do stray continuation bytes.
    size_t len = b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xf0 && b <= 0xf4 ? 4 : 0;
    if (len == 0) return Utf8::Invalid;
    // Keeps the lead byte's payload: mask 0x1F for two bytes, 0x0F for three, 0x07 for four.
    char32_t value = b & (0x7f >> len);
    for (size_t i = 1; i < len; ++i) {
        if (i >= bytes.size()) return Utf8::Partial;
        auto c = static_cast<uint8_t>(bytes[i]);
        if ((c & 0xc0) != 0x80) return Utf8::Invalid;
        value = (value << 6) | (c & 0x3f);
    }
    // Two-byte forms need no test, as C0 and C1 were refused above. E0 80 80 decodes to 0, below
    // 0x800, and is refused.
    bool overlong = (len == 3 && value < 0x800) || (len == 4 && value < 0x10000);
    if (overlong || (value >= 0xd800 && value <= 0xdfff) || value > 0x10ffff) return Utf8::Invalid;
    cp = value;
    length = len;
    return Utf8::Whole;
}

}  // namespace platform
