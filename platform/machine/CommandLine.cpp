/*
 * Answers a lone --help or --version directly, and otherwise runs the program's main on the
 * machine.
 */
#include "CommandLine.h"

#include <cstdio>
#include <string>

#include "KitVersion.h"
#include "Machine.h"

namespace platform {

std::string_view kitVersion() { return KIT_VERSION; }

std::optional<int> helpOrVersion(int argc, char** argv, std::string_view program, std::string_view usage) {
    // argc counts the program's name, so 2 means exactly one argument.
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
    // The flush comes first in the condition so that it runs even after a short write; a full disk
    // may show only here.
    ok = std::fflush(stdout) == 0 && ok;
    return ok ? 0 : 1;
}

int runProgram(int argc, char** argv, std::string_view program, std::string_view usage,
               const std::function<int(const std::vector<std::string>& args)>& programMain) {
    // Tested as an optional, so a status of 0 also ends here, before runMain touches the terminal.
    if (auto done = helpOrVersion(argc, argv, program, usage)) return *done;
    const std::vector<std::string> args(argv + 1, argv + argc);
    return runMain([&] { return programMain(args); });
}

}  // namespace platform
