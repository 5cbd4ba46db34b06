// The SAUCE trailer that art files carry after their text: a 128-byte record ("SAUCE00")
// at the very end, an optional comment block ("COMNT" and 64 bytes a line) before it, and
// before those, usually, a Ctrl-Z. Nothing of it is art: the text ends where it begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Sauce {
    // CP437 text, with the blanks and NULs that pad each field taken off its end.
    std::string title;     // 35 bytes in the record
    std::string author;    // 20
    std::string group;     // 20
    std::string date;      // 8, CCYYMMDD
    std::string fontName;  // 22, up to its first NUL
    std::vector<std::string> comments;  // 64 bytes each
    uint32_t fileSize = 0;  // the text's size, as the drawing program wrote it
    uint8_t dataType = 0;   // 1 character art
    uint8_t fileType = 0;   // for character art: 0 ASCII, 1 ANSI, 2 ANSI animation...
    uint16_t tInfo[4] = {};  // for character art: width, lines, 0, 0
    uint8_t flags = 0;

    // Where the trailer begins in the file (its Ctrl-Z, or its comment block or record when
    // no Ctrl-Z stands before them), and all of its bytes.
    uint64_t offset = 0;
    std::string bytes;

    enum class LetterSpacing { NotGiven, EightPixels, NinePixels, Invalid };
    enum class Aspect { NotGiven, Stretched, Square, Invalid };

    // The artist drew the blink bit as a bright background.
    bool iceColours() const;
    LetterSpacing letterSpacing() const { return LetterSpacing((flags >> 1) & 3); }
    Aspect aspect() const { return Aspect((flags >> 3) & 3); }
    // tInfo[0] is the width and tInfo[1] the number of lines.
    bool hasLineCount() const;
    // The width the art was drawn at, in columns; 0 when the record gives none.
    int columns() const { return hasLineCount() ? tInfo[0] : 0; }

    // The trailer's bytes with the record's file size, and its line count where it has
    // one, set to these; nothing else changes.
    std::string updated(uint32_t newFileSize, uint16_t newLines) const;
};

constexpr std::size_t SauceRecordSize = 128;
// The longest trailer: the Ctrl-Z, a comment block of 255 lines and the record.
constexpr std::size_t SauceLongestTrailer = 1 + 5 + 64 * 255 + SauceRecordSize;

// The trailer at the end of tail, which holds a file's last bytes from tailOffset on (the
// whole file when tailOffset is 0). The record is the last 128 bytes when they begin with
// "SAUCE00"; anything else (another ID, a byte after the record, a file too short for
// one) is none. Its comments are read only where the block stands where the count says;
// a Ctrl-Z right before the trailer belongs to it.
std::optional<Sauce> findSauce(std::string_view tail, uint64_t tailOffset = 0);

// The trailer of the open file fd, read from its end without moving its position. None
// also when it cannot be read.
std::optional<Sauce> readSauce(int fd);
// The trailer of the file under a DOS name; false, with errno set, when it cannot be opened.
bool readSauceOf(std::string_view dosName, std::optional<Sauce>& sauce);

}  // namespace platform
