#include "ArtText.h"

#include <unistd.h>

#include <cerrno>

#include "AnsiConsole.h"
#include "DosFiles.h"
#include "Pace.h"

namespace platform {

ArtText measureArtText(std::string_view bytes) {
    std::string_view text = bytes.substr(0, bytes.find('\x1a'));
    return {text.size(), text.find('\r') == std::string_view::npos};
}

bool measureArtText(int fd, ArtText& text) {
    off_t start = ::lseek(fd, 0, SEEK_CUR);
    if (start < 0) return false;
    text = {0, true};
    bool ok = readToCtrlZ(fd, [&](std::string_view piece) {
        ArtText part = measureArtText(piece);
        text.length += part.length;
        text.converted = text.converted && part.converted;
        return true;
    });
    if (!ok) return false;
    return ::lseek(fd, start, SEEK_SET) == start;
}

bool isConvertedArt(int fd, bool& converted) {
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0) return false;
    char block[64 * 1024];
    for (;;) {
        ssize_t n = ::pread(fd, block, sizeof block, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        ArtText text = measureArtText(std::string_view(block, static_cast<size_t>(n)));
        // Art with CRs shows one in its first line, so the look rarely goes further.
        converted = text.converted;
        if (n == 0 || !converted || text.length < static_cast<uint64_t>(n)) return true;
        at += n;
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
    return readToCtrlZ(fd, [&](std::string_view text) {
        if (pace)
            pace->meter(text, [&](std::string_view due) { typeArtText(console, due, *converted); });
        else
            typeArtText(console, text, *converted);
        return true;
    });
}

}  // namespace platform
