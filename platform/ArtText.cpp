/*
 * Plays art text through the console, first working out where it ends and whether its line ends
 * lost their CR. typeArtFile measures the file if the caller did not say, then passes each piece
 * to typeArtText.
 */
#include "ArtText.h"

#include <unistd.h>

#include <cerrno>

#include "AnsiConsole.h"
#include "DosFiles.h"

namespace platform {

ArtText measureArtText(std::string_view bytes) {
    std::string_view text = bytes.substr(0, bytes.find('\x1a'));
    // With no CR anywhere the text counts as converted, and so does empty text: "AB\n" before a
    // Ctrl+Z gives length 3 and true.
    return {text.size(), text.find('\r') == std::string_view::npos};
}

bool measureArtText(int fd, ArtText& text) {
    off_t start = ::lseek(fd, 0, SEEK_CUR);
    // A pipe cannot seek, so it fails here before any byte is consumed.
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

void typeArtText(AnsiConsole& console, std::string_view text, bool converted) {
    if (!converted) {
        console.write(text);
        return;
    }
    for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos; text.remove_prefix(lf + 1)) {
        console.write(text.substr(0, lf));
        // A bare LF moves the cursor down in the same column; the CR brings it back to the left.
        console.write("\r\n");
    }
    console.write(text);
}

bool typeArtFile(int fd, AnsiConsole& console, std::optional<bool> converted) {
    if (!converted) {
        ArtText art;
        converted = measureArtText(fd, art) && art.converted;
    }
    return readToCtrlZ(fd, [&](std::string_view text) {
        typeArtText(console, text, *converted);
        return true;
    });
}

}  // namespace platform
