// anstype [--dos | --unix] FILE...: shows ANSI art as DOS TYPE did with the ANSI driver
// loaded: every byte up to the first Ctrl-Z through the console, control codes as their
// glyphs, and the art left on the screen. Art taller than the screen scrolls; what
// scrolls off stays in the terminal's scrollback.
//
// Line ends: TYPE moves a bare LF down without going back to column 1. A file with no CR
// at all before its Ctrl-Z was converted to Unix line ends and never meant for that, so
// its LFs are shown as line ends. --dos and --unix force either reading.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AnsiConsole.h"
#include "ArtText.h"
#include "CommandLine.h"
#include "DosFiles.h"
#include "ErrorReport.h"
#include "Machine.h"

namespace {

enum class LineEnds { Guess, Dos, Unix };

void show(std::string_view bytes, bool unixEnds, platform::AnsiConsole& console) {
    if (!unixEnds) {
        console.write(bytes);
        return;
    }
    for (size_t lf; (lf = bytes.find('\n')) != std::string_view::npos; bytes.remove_prefix(lf + 1)) {
        console.write(bytes.substr(0, lf));
        console.write("\r\n");
    }
    console.write(bytes);
}

// Returns false with errno set when the file cannot be read.
bool typeArt(const std::string& name, LineEnds ends, platform::AnsiConsole& console) {
    int fd = platform::openDos(name, O_RDONLY);
    if (fd < 0) return false;
    platform::ArtText text;
    // A file that cannot be measured keeps the DOS rule; reading it then says why.
    bool unixEnds = ends == LineEnds::Unix || (ends == LineEnds::Guess && platform::measureArtText(fd, text) && text.converted);
    bool ok = platform::readToCtrlZ(fd, [&](std::string_view text) {
        show(text, unixEnds, console);
        return true;
    });
    int err = errno;
    close(fd);
    errno = err;
    return ok;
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
    std::fprintf(stderr, "anstype: %s: %s\n", name.c_str(), why.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (auto done = platform::helpOrVersion(argc, argv, "anstype", "usage: anstype [--dos | --unix] FILE...\n"))
        return *done;
    LineEnds ends = LineEnds::Guess;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dos") == 0)
            ends = LineEnds::Dos;
        else if (std::strcmp(argv[i], "--unix") == 0)
            ends = LineEnds::Unix;
        else
            files.emplace_back(argv[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: anstype [--dos | --unix] FILE...\n");
        return platform::UsageExitStatus;
    }
    // Checked before the screen is taken, so that errors go to stderr in order and a run
    // that can show nothing leaves stdout untouched.
    int status = 0;
    std::vector<std::string> shown;
    for (const std::string& file : files) {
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
    int shownStatus = platform::runMain([&] {
        platform::AnsiConsole& console = platform::machine().console();
        for (const std::string& file : shown)
            if (!typeArt(file, ends, console)) failed.emplace_back(file, errno);
        return 0;
    });
    // Reported once the terminal is itself again.
    for (const auto& [file, err] : failed) report(file, err);
    if (!failed.empty()) status = 1;
    return shownStatus != 0 ? shownStatus : status;
}
