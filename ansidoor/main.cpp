// ANSIDOOR: without arguments the local door; with a board's drop file the door of the
// caller it names, and with a port after it connected back to the board on that port.
#include <cstdio>
#include <string>
#include <string_view>

#include "AnsiDoor.h"
#include "CommandLine.h"
#include "LinkHost.h"
#include "Machine.h"
#include "Pace.h"
#include "ShownName.h"

namespace {

// Shared by the help answer and by usage(). The options and rates it names are plain text, so a
// change to the parsing in main has to be repeated here by hand.
const char* usageText =
    "usage: ansidoor [--baud N]       the local viewer of this folder's .ANS screens\n"
    "       ansidoor [--baud N] [--utf8] DROPFILE [PORT]\n"
    "                                 the door for the board's caller named in the drop\n"
    "                                 file (DOOR32.SYS, DOOR.SYS or DORINFOn.DEF); with\n"
    "                                 PORT, connected to 127.0.0.1:PORT; with --utf8 for\n"
    "                                 a caller whose terminal reads UTF-8, not CP437\n"
    "       --baud N                  the screens at the pace of a line of N bits a\n"
    "                                 second (300 to 115200); a key shows the rest\n";

// Status 2 marks a command line that cannot be used; a drop file or channel that fails ends with 1
// instead.
int usage() {
    std::fputs(usageText, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto done = platform::helpOrVersion(argc, argv, "ansidoor", usageText)) return *done;
    ansidoor::DoorOpening opening;
    int first = 1;
    // Options have to stand before the drop file: the loop stops at the first argument without
    // "--", and first is then the index of DROPFILE.
    for (; first < argc && std::string_view(argv[first]).starts_with("--"); ++first) {
        std::string_view arg = argv[first];
        if (arg == "--utf8") {
            opening.utf8 = true;
        } else if (arg == "--baud" || arg.starts_with("--baud=")) {
            // "--baud 2400" takes the next argument and moves first past it; "--baud=2400" drops
            // the 7 characters of "--baud=". The bounds check keeps a trailing "--baud" from
            // reading beyond the arguments: its rate is then empty.
            std::string_view rate = arg == "--baud" ? (first + 1 < argc ? argv[++first] : "") : arg.substr(7);
            if (!platform::parsePaceRate(rate, opening.baud)) {
                std::fprintf(stderr, "ansidoor: --baud takes one of the rates %s\n", platform::paceRatesText().c_str());
                return usage();
            }
        } else {
            std::fprintf(stderr, "ansidoor: unknown option %s\n", platform::shownName(arg).c_str());
            return usage();
        }
    }
    // Only a board's caller has a terminal of their own.
    if (opening.utf8 && first == argc) return usage();
    // What is left is counted: 0 means the local door, 1 a drop file, 2 a drop file and a port.
    if (argc - first > 2) return usage();
    if (argc > first) {
        std::string path = argv[first];
        if (path == "-h" || path == "--help") return usage();
        // Stays 0 when no port is given, and dropFileChannel is handed that 0.
        int port = 0;
        if (argc - first == 2 && !doorkit::parsePort(argv[first + 1], port)) {
            std::fprintf(stderr, "ansidoor: \"%s\" is %s\n", platform::shownName(argv[first + 1]).c_str(), doorkit::NotAPort);
            return 2;
        }
        std::string error;
        if (!doorkit::readDropFile(path, opening.drop, error)) {
            std::fprintf(stderr, "ansidoor: %s\n", platform::shownName(error).c_str());
            return 1;
        }
        opening.onBoard = true;
        // Before anything of ours opens a descriptor that could take the board's number.
        if (!doorkit::dropFileChannel(opening.drop, port, opening.channel, error)) {
            std::fprintf(stderr, "ansidoor: drop file %s: %s\n", platform::shownName(path).c_str(),
                         platform::shownName(error).c_str());
            return 1;
        }
    }
    // ansiDoor does not return, so the inner lambda can promise an int without a return statement.
    // Both lambdas hold opening by reference, which works because main's frame outlasts the run.
    return platform::runMain([&] { return doorkit::runDoor([&]() -> int { ansidoor::ansiDoor(opening); }); });
}
