// The text of an art file as DOS read it: it ends at the first Ctrl-Z, and at the SAUCE
// trailer when no Ctrl-Z stands before it (a record is never text). Art with no CR in its
// text was converted to Unix line ends (by a version control system, say): each of its
// LFs is a line end, where DOS moved a bare LF down without going back to the first
// column. Every reader of art takes its text and line ends by this one rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct ArtText {
    uint64_t length = 0;     // bytes before the first Ctrl-Z or the trailer, or all of them
    bool converted = false;  // no CR among them: each LF is a line end
};

// The rule on a whole file in memory.
ArtText measureArtText(std::string_view bytes);
// The rule on a file that comes piece by piece from its start (a pack's entry, say): feed
// every piece, then text() holds. Memory stays within the longest trailer.
class ArtTextMeasure {
public:
    void feed(std::string_view piece);
    ArtText text() const;

private:
    uint64_t seen_ = 0;
    uint64_t firstCtrlZ_ = UINT64_MAX, firstCr_ = UINT64_MAX;
    std::string tail_;  // the last bytes, where a trailer would be
};
// The rule on the file fd from where it stands; reads it to the text's end and goes back
// there. False with errno set when it cannot read it or go back.
bool measureArtText(int fd, ArtText& text);
// Only whether the file fd, from where it stands, is converted art: the look stops at its
// first CR, Ctrl-Z or trailer, and fd's position is left as it was. False with errno set
// when it cannot be read.
bool isConvertedArt(int fd, bool& converted);

class AnsiConsole;
class Pace;
// A piece of the text through the console, each LF of converted art as CR LF.
void typeArtText(AnsiConsole& console, std::string_view text, bool converted);
// The file fd's text through the console from where it stands, its line ends as converted
// says, or by the rule when not given (a file that cannot be measured keeps the DOS rule;
// reading it then says why). With a pace, the text's bytes go at its moments. False with
// errno set when it cannot be read.
bool typeArtFile(int fd, AnsiConsole& console, std::optional<bool> converted = std::nullopt, Pace* pace = nullptr);

}  // namespace platform
