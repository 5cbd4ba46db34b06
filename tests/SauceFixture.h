// SAUCE trailers made for tests: a Ctrl-Z, the comment block when there are comments, and
// the 128-byte record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace saucefixture {

// Builds the bytes of a SAUCE trailer from plain values, so a test sets just the fields it cares
// about. trailer() is the outermost call and ends with what record() makes; both use field() for
// fixed-width text, and record() uses le() for little-endian numbers.
struct Fields {
    std::string title = "Title", author = "Author", group = "Group", date = "19960412";
    uint32_t fileSize = 0;
    uint8_t dataType = 1, fileType = 1;
    uint16_t width = 80, lines = 25;
    uint8_t flags = 0;
    std::string font = "IBM VGA";
    std::vector<std::string> comments;
};

// Pads short text and cuts long text, so a field keeps its width.
inline std::string field(std::string text, std::size_t size, char pad = ' ') {
    text.resize(size, pad);
    return text;
}

inline std::string le(uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
    return out;
}

inline std::string record(const Fields& f) {
    // The widths must add up to 128: 90 bytes here, 14 in the next line, 24 in the last.
    std::string r = "SAUCE00" + field(f.title, 35) + field(f.author, 20) + field(f.group, 20) + field(f.date, 8);
    r += le(f.fileSize, 4) + le(f.dataType, 1) + le(f.fileType, 1) + le(f.width, 2) + le(f.lines, 2) + le(0, 4);
    r += le(uint32_t(f.comments.size()), 1) + le(f.flags, 1) + field(f.font, 22, '\0');
    return r;
}

inline std::string trailer(const Fields& f) {
    std::string t = "\x1a";
    if (!f.comments.empty()) {
        t += "COMNT";
        for (const std::string& c : f.comments) t += field(c, 64);
    }
    return t + record(f);
}

}  // namespace saucefixture
