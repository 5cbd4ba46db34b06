// ANSIDOOR: without arguments the local door; with a board's drop file the door of the
// caller it names, and with a port after it connected back to the board on that port.
#include <cstdio>
#include <string>

#include "AnsiDoor.h"
#include "CommandLine.h"
#include "LinkHost.h"
#include "Machine.h"
#include "ShownName.h"

namespace {

const char* usageText =
    "usage: ansidoor                  the local viewer of this folder's .ANS screens\n"
    "       ansidoor [--utf8] DROPFILE [PORT]\n"
    "                                 the door for the board's caller named in the drop\n"
    "                                 file (DOOR32.SYS, DOOR.SYS or DORINFOn.DEF); with\n"
    "                                 PORT, connected to 127.0.0.1:PORT; with --utf8 for\n"
    "                                 a caller whose terminal reads UTF-8, not CP437\n";

int usage() {
    std::fputs(usageText, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto done = platform::helpOrVersion(argc, argv, "ansidoor", usageText)) return *done;
    ansidoor::DoorOpening opening;
    int first = 1;
    if (argc >= 2 && std::string(argv[1]) == "--utf8") {
        opening.utf8 = true;
        first = 2;
        if (argc == 2) return usage();  // only a board's caller has a terminal of their own
    }
    if (argc - first > 2) return usage();
    if (argc > first) {
        std::string path = argv[first];
        if (path == "-h" || path == "--help") return usage();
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
    return platform::runMain([&] { return doorkit::runDoor([&]() -> int { ansidoor::ansiDoor(opening); }); });
}
