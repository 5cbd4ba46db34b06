/*
 * Walks a name one UTF-8 sequence at a time, copying what is printable and escaping the bytes of
 * the rest.
 */
#include "ShownName.h"

#include <cstdint>

namespace platform {

namespace {

// The length of the valid UTF-8 sequence at s[i] and its code point; 0 when there is none.
size_t utf8Sequence(std::string_view s, size_t i, uint32_t& cp) {
    const auto b = static_cast<uint8_t>(s[i]);
    size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    // Keeps the payload bits of the lead byte: for 0xC3 0xA9, n is 2, the mask 0x1F leaves 3, and
    // the next byte makes it 0xE9.
    cp = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<uint8_t>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (c & 0x3F);
    }
    // Indexed by length, the smallest code point that needs it: 0xC0 0xAF decodes to 0x2F, below
    // 0x80, and is refused.
    static constexpr uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;  // overlong, out of range
    return n;
}

bool control(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

void escape(std::string& out, uint8_t b) {
    static constexpr char named[] = "abtnvfr";  // 7 to 13
    out += '\\';
    if (b >= 7 && b <= 13) {
        out += named[b - 7];
        return;
    }
    // Three octal digits, leading zeros kept: 0x1B becomes \033.
    out += static_cast<char>('0' + (b >> 6));
    out += static_cast<char>('0' + (b >> 3 & 7));
    out += static_cast<char>('0' + (b & 7));
}

}  // namespace

std::string shownName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        uint32_t cp = 0;
        size_t n = utf8Sequence(name, i, cp);
        if (n > 0 && !control(cp)) {
            out.append(name.substr(i, n));
        } else {
            // A bad byte is escaped alone, so the next one gets a fresh try as a lead byte. A
            // valid C1 control has both bytes escaped: 0xC2 0x85 gives \302\205.
            if (n == 0) n = 1;
            for (size_t k = 0; k < n; ++k) escape(out, static_cast<uint8_t>(name[i + k]));
        }
        i += n;
    }
    return out;
}

}  // namespace platform
