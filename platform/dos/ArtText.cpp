/*
 * Finds where an art file's text ends and whether its LFs stand for whole line ends, then sends
 * that text to the console. Three measurers apply the same rule to different sources: bytes in
 * memory, pieces fed in order, and an open descriptor. For a descriptor, the trailer's offset
 * becomes a count of bytes left from the current position, which bounds the reads. Typing settles
 * the line ends first, since they must be known before the first byte goes out.
 */
#include "ArtText.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>

#include "AnsiConsole.h"
#include "DosFiles.h"
#include "Pace.h"
#include "Sauce.h"

namespace platform {

namespace {

// The rule on a piece of text that holds no trailer: up to its first Ctrl-Z.
ArtText measurePiece(std::string_view bytes) {
    std::string_view text = bytes.substr(0, bytes.find('\x1a'));
    // Empty text has no CR either, so it counts as converted.
    return {text.size(), text.find('\r') == std::string_view::npos};
}

// How many bytes from fd's position on may be text: up to the trailer, if it has one (a
// stream has none to find).
uint64_t roomBeforeTrailer(int fd) {
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    auto sauce = at < 0 ? std::nullopt : readSauce(fd);
    if (!sauce) return UINT64_MAX;
    // A position already at or past the trailer leaves no room, rather than a wrapped unsigned
    // difference.
    return sauce->offset > uint64_t(at) ? sauce->offset - uint64_t(at) : 0;
}

// The text of fd from where it stands to its first Ctrl-Z or its trailer, in pieces.
bool readText(int fd, const std::function<void(std::string_view)>& piece) {
    uint64_t room = roomBeforeTrailer(fd);
    if (room == 0) return true;
    return readToCtrlZ(fd, [&](std::string_view text) {
        if (text.size() >= room) {
            piece(text.substr(0, room));
            return false;
        }
        room -= text.size();
        piece(text);
        return true;
    });
}

}  // namespace

ArtText measureArtText(std::string_view bytes) {
    if (auto sauce = findSauce(bytes)) bytes = bytes.substr(0, sauce->offset);
    return measurePiece(bytes);
}

void ArtTextMeasure::feed(std::string_view piece) {
    if (firstCtrlZ_ == UINT64_MAX)
        if (size_t z = piece.find('\x1a'); z != std::string_view::npos) firstCtrlZ_ = seen_ + z;
    // Offsets count from the start of the file: a CR at index 5 of a piece fed after 100 bytes is
    // kept as 105.
    if (firstCr_ == UINT64_MAX)
        if (size_t cr = piece.find('\r'); cr != std::string_view::npos) firstCr_ = seen_ + cr;
    seen_ += piece.size();
    if (piece.size() >= SauceLongestTrailer) {
        tail_.assign(piece.substr(piece.size() - SauceLongestTrailer));
        return;
    }
    tail_.append(piece);
    // Trimming waits until the tail is over twice the longest trailer, so small pieces don't each
    // shift the buffer.
    if (tail_.size() > 2 * SauceLongestTrailer) tail_.erase(0, tail_.size() - SauceLongestTrailer);
}

ArtText ArtTextMeasure::text() const {
    uint64_t end = std::min(seen_, firstCtrlZ_);
    if (auto sauce = findSauce(tail_, seen_ - tail_.size())) end = std::min(end, sauce->offset);
    // With a Ctrl-Z at 200 and the first CR at 250, the length is 200 and the art is converted. No
    // CR at all leaves UINT64_MAX, which passes too.
    return {end, firstCr_ >= end};
}

bool measureArtText(int fd, ArtText& text) {
    off_t start = ::lseek(fd, 0, SEEK_CUR);
    if (start < 0) return false;
    text = {0, true};
    bool ok = readText(fd, [&](std::string_view piece) {
        ArtText part = measurePiece(piece);
        text.length += part.length;
        text.converted = text.converted && part.converted;
    });
    if (!ok) return false;
    return ::lseek(fd, start, SEEK_SET) == start;
}

bool isConvertedArt(int fd, bool& converted) {
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0) return false;
    uint64_t room = roomBeforeTrailer(fd);
    char block[64 * 1024];
    for (;;) {
        // pread leaves the descriptor's position alone, so typing can start from there afterwards.
        ssize_t n = ::pread(fd, block, std::min<uint64_t>(sizeof block, room), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        ArtText text = measurePiece(std::string_view(block, static_cast<size_t>(n)));
        // Art with CRs shows one in its first line, so the look rarely goes further.
        converted = text.converted;
        // A text shorter than the block means a Ctrl-Z cut it, so later bytes don't matter.
        if (n == 0 || !converted || text.length < static_cast<uint64_t>(n)) return true;
        at += n;
        room -= uint64_t(n);
    }
}

void typeArtText(AnsiConsole& console, std::string_view text, bool converted) {
    if (!converted) {
        console.write(text);
        return;
    }
    for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos; text.remove_prefix(lf + 1)) {
        console.write(text.substr(0, lf));
        console.write("\r\n");
    }
    console.write(text);
}

bool typeArtFile(int fd, AnsiConsole& console, std::optional<bool> converted, Pace* pace) {
    if (!converted) {
        bool unixEnds = false;
        converted = isConvertedArt(fd, unixEnds) && unixEnds;
    }
    return readText(fd, [&](std::string_view text) {
        // Pacing comes before the line ends are expanded, so added CRs are not metered.
        if (pace)
            pace->meter(text, [&](std::string_view due) { typeArtText(console, due, *converted); });
        else
            typeArtText(console, text, *converted);
    });
}

}  // namespace platform
