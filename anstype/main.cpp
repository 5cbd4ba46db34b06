// anstype [OPTION]... FILE...: shows ANSI art as DOS TYPE did
// with the ANSI driver loaded: every byte up to the first Ctrl-Z through the console,
// control codes as their glyphs, and the art left on the screen. Art taller than the
// screen scrolls; what scrolls off stays in the terminal's scrollback.
// anstype --info FILE...: prints each file's SAUCE record.
// anstype --png [-o OUT] FILE...: draws each file's DOS picture into FILE.png (Pictures.h).
//
// Line ends: TYPE moves a bare LF down without going back to column 1. A file with no CR
// at all before its Ctrl-Z was converted to Unix line ends and never meant for that, so
// its LFs are shown as line ends. --dos and --unix force either reading.
//
// Blink: a file whose record says it was drawn with iCE colours shows the blink bit as a
// bright background, as the artist saw it; TYPE showed blink. --ice and --no-ice force
// either reading.
//
// Pace: --baud N shows the art as it came over a line of N bits a second; a key shows the
// rest of the file at once, Ctrl+C ends the program.
//
// Width: the screen is as wide as the first file's record says it was drawn (40 to 255
// columns), 80 without one; --columns N chooses it. A terminal narrower than that shows
// the art clipped at its right edge; a pipe gets whole rows.
//
// Colours: as the terminal says it takes them (its terminfo entry, COLORTERM, NO_COLOR);
// --palette vga|256|16 chooses the VGA's own 24-bit colours, the nearest of the 256, or
// the 16 of the terminal's theme.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AnsiConsole.h"
#include "ArtText.h"
#include "CommandLine.h"
#include "Cp437.h"
#include "DosFiles.h"
#include "ErrorReport.h"
#include "HostMachine.h"
#include "Machine.h"
#include "Options.h"
#include "Pace.h"
#include "Pictures.h"
#include "Sauce.h"
#include "ShownName.h"

namespace {

using anstype::LineEnds;
using anstype::Options;

constexpr uint8_t CtrlC = 3;

// A key ends the pace and is taken, so that it reaches neither the art nor the shell;
// Ctrl+C ends the program, as Break does.
bool keyEndsPace(platform::Machine& machine, int ms) {
    if (!machine.waitForInput(ms)) return false;
    uint8_t key = machine.readKey();
    if (key == CtrlC) platform::endProgram(platform::BreakExitStatus);
    if (key == 0 && machine.keyWaiting()) machine.readKey();
    return true;
}

// Returns false with errno set when the file cannot be read.
bool typeArt(const std::string& name, const Options& options, platform::Machine& machine) {
    int fd = platform::openDos(name, O_RDONLY);
    if (fd < 0) return false;
    bool ice = options.ice ? *options.ice : [&] {
        auto sauce = platform::readSauce(fd);
        return sauce && sauce->iceColours();
    }();
    machine.screen().setBrightBackgrounds(ice);
    std::optional<bool> unixEnds;
    if (options.ends != LineEnds::Guess) unixEnds = options.ends == LineEnds::Unix;
    platform::Pace pace(options.baud, [&](int ms) { return keyEndsPace(machine, ms); });
    bool ok = platform::typeArtFile(fd, machine.console(), unixEnds, options.baud ? &pace : nullptr);
    int err = errno;
    close(fd);
    errno = err;
    return ok;
}

// The width of the screen a file is shown on, on the terminal and in a picture alike:
// forced when given, else the width the file's record gives, else the PC's 80.
int screenColumnsFor(const std::string& file, std::optional<int> forced) {
    if (forced) return *forced;
    std::optional<platform::Sauce> sauce;
    if (!platform::readSauceOf(file, sauce)) return platform::Screen::Cols;
    int drawn = sauce ? sauce->columns() : 0;
    if (drawn == 0) return platform::Screen::Cols;
    return std::clamp(drawn, platform::Screen::MinCols, platform::Screen::MaxCols);
}

std::string utf8(std::string_view cp437) { return platform::cp437ToUtf8(cp437); }

const char* dataTypeName(uint8_t type) {
    static const char* const names[] = {"none", "character", "bitmap", "vector", "audio",
                                        "binary text", "XBin", "archive", "executable"};
    return type < std::size(names) ? names[type] : "unknown";
}

const char* characterTypeName(uint8_t type) {
    static const char* const names[] = {"ASCII", "ANSI", "ANSI animation", "RIP script", "PCBoard",
                                        "AVATAR", "HTML", "source", "TundraDraw"};
    return type < std::size(names) ? names[type] : "unknown";
}

std::string describe(const platform::Sauce& s) {
    std::string out;
    auto line = [&](const char* name, const std::string& value) { out += std::string(name) + ": " + value + "\n"; };
    line("title", utf8(s.title));
    line("author", utf8(s.author));
    line("group", utf8(s.group));
    bool digits = s.date.size() == 8 && s.date.find_first_not_of("0123456789") == std::string::npos;
    line("date", digits ? s.date.substr(0, 4) + "-" + s.date.substr(4, 2) + "-" + s.date.substr(6) : utf8(s.date));
    line("file size", std::to_string(s.fileSize));
    line("data type", std::to_string(s.dataType) + " (" + dataTypeName(s.dataType) + ")");
    line("file type", std::to_string(s.fileType) +
                          (s.dataType == 1 ? std::string(" (") + characterTypeName(s.fileType) + ")" : ""));
    line(s.hasLineCount() ? "width" : "tinfo1", std::to_string(s.tInfo[0]));
    line(s.hasLineCount() ? "lines" : "tinfo2", std::to_string(s.tInfo[1]));
    line("tinfo3", std::to_string(s.tInfo[2]));
    line("tinfo4", std::to_string(s.tInfo[3]));
    line("iCE colours", s.iceColours() ? "yes" : "no");
    static const char* const spacing[] = {"not given", "8 pixels", "9 pixels", "invalid"};
    line("letter spacing", spacing[int(s.letterSpacing())]);
    static const char* const aspect[] = {"not given", "stretched", "square", "invalid"};
    line("aspect ratio", aspect[int(s.aspect())]);
    line("font", utf8(s.fontName));
    for (const std::string& c : s.comments) line("comment", utf8(c));
    return out;
}

// On stderr, naming the file and why; what stands under a name that is not a file is
// named for what it is.
void report(const std::string& name, int err) {
    std::string why = std::strerror(err);
    struct stat st{};
    if (err == EINVAL)
        why = "not a file name DOS could open";
    else if (stat(platform::resolveDosName(name).c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        why = platform::notAFile(st.st_mode);
    std::fprintf(stderr, "anstype: %s: %s\n", platform::shownName(name).c_str(), why.c_str());
}

// Each file's record on standard output; a file that cannot be opened is named on
// standard error and makes the status 1.
int printInfo(const std::vector<std::string>& files) {
    int status = 0;
    bool first = true;
    for (const std::string& file : files) {
        std::optional<platform::Sauce> sauce;
        if (!anstype::readRecord(file, sauce, report)) {
            status = 1;
            continue;
        }
        std::string out = first ? "" : "\n";
        first = false;
        out += "file: " + platform::shownName(file) + "\n";
        out += sauce ? describe(*sauce) : "no SAUCE record\n";
        if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) status = 1;
    }
    if (std::fflush(stdout) != 0) status = 1;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view usage = anstype::usage();
    if (auto done = platform::helpOrVersion(argc, argv, "anstype", usage)) return *done;
    anstype::CommandLine line = anstype::readCommandLine({argv + 1, argv + argc});
    const Options& options = line.options;
    if (!line.error.empty() || options.files.empty()) {
        if (!line.error.empty()) std::fprintf(stderr, "anstype: %s\n", platform::shownName(line.error).c_str());
        std::fwrite(usage.data(), 1, usage.size(), stderr);
        return platform::UsageExitStatus;
    }
    if (options.info) return printInfo(options.files);
    if (options.png) {
        if (options.picture.output == "-" && isatty(STDOUT_FILENO)) {
            std::fputs("anstype: not writing a PNG to a terminal; give -o FILE or a pipe\n", stderr);
            return platform::UsageExitStatus;
        }
        return anstype::drawPictures(
            options.files, options.picture,
            [&](const std::string& file) { return screenColumnsFor(file, options.columns); },
            [&](const std::string& file, platform::Machine& machine) { return typeArt(file, options, machine); },
            report);
    }
    // Checked before the screen is taken, so that errors go to stderr in order and a run
    // that can show nothing leaves stdout untouched.
    int status = 0;
    std::vector<std::string> shown;
    for (const std::string& file : options.files) {
        int fd = platform::openDos(file, O_RDONLY);
        if (fd < 0) {
            report(file, errno);
            status = 1;
            continue;
        }
        close(fd);
        shown.push_back(file);
    }
    if (shown.empty()) return status;
    std::vector<std::pair<std::string, int>> failed;
    if (options.palette) platform::choosePalette(*options.palette);
    // One screen for every file: as wide as the first one asks.
    const int columns = screenColumnsFor(shown.front(), options.columns);
    bool clipped = false;
    int shownStatus = platform::runMain(
        [&] {
            platform::Machine& machine = platform::machine();
            for (const std::string& file : shown)
                if (!typeArt(file, options, machine)) failed.emplace_back(file, errno);
            clipped = machine.clipsScreen();
            return 0;
        },
        columns);
    // Reported once the terminal is itself again.
    if (clipped)
        std::fprintf(stderr, "anstype: the art is %d columns wide: --png or a wider terminal shows all of it\n",
                     columns);
    for (const auto& [file, err] : failed) report(file, err);
    if (!failed.empty()) status = 1;
    return shownStatus != 0 ? shownStatus : status;
}
