/*
 * Answers a lone --help or --version on stdout and leaves every other command line to the caller.
 */
#include "CommandLine.h"

#include <cstdio>
#include <string>

#include "KitVersion.h"

namespace platform {

std::string_view kitVersion() { return KIT_VERSION; }

std::optional<int> helpOrVersion(int argc, char** argv, std::string_view program, std::string_view usage) {
    if (argc != 2) return std::nullopt;
    std::string_view arg = argv[1];
    std::string text;
    if (arg == "--help")
        text = usage;
    else if (arg == "--version")
        text = std::string(program) + " " + KIT_VERSION + "\n";
    else
        return std::nullopt;
    bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // Buffered output may fail only when flushed, so the flush runs first in the condition, even
    // after a short write.
    ok = std::fflush(stdout) == 0 && ok;
    return ok ? 0 : 1;
}

}  // namespace platform
