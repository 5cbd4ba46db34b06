// ANSIDOOR: without arguments the local door; with a board's drop file the door of the
// caller it names, and with a port after it connected back to the board on that port.
#include <cstdio>
#include <string>

#include "AnsiDoor.h"
#include "CommandLine.h"
#include "Link.h"
#include "Machine.h"

namespace {

const char* usageText =
    "usage: ansidoor                  the local viewer of this folder's .ANS screens\n"
    "       ansidoor DROPFILE [PORT]  the door for the board's caller named in the drop\n"
    "                                 file (DOOR32.SYS, DOOR.SYS or DORINFOn.DEF); with\n"
    "                                 PORT, connected to 127.0.0.1:PORT\n";

int usage() {
    std::fputs(usageText, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto done = platform::helpOrVersion(argc, argv, "ansidoor", usageText)) return *done;
    ansidoor::DoorOpening opening;
    if (argc > 3) return usage();
    if (argc >= 2) {
        std::string path = argv[1];
        if (path == "-h" || path == "--help") return usage();
        int port = 0;
        if (argc == 3 && !doorkit::parsePort(argv[2], port)) {
            std::fprintf(stderr, "ansidoor: \"%s\" is %s\n", argv[2], doorkit::NotAPort);
            return 2;
        }
        std::string error;
        if (!doorkit::readDropFile(path, opening.drop, error)) {
            std::fprintf(stderr, "ansidoor: %s\n", error.c_str());
            return 1;
        }
        opening.onBoard = true;
        // Before anything of ours opens a descriptor that could take the board's number.
        opening.channel = doorkit::dropFileChannel(opening.drop, port);
    }
    return platform::runMain([&] { return doorkit::runDoor([&]() -> int { ansidoor::ansiDoor(opening); }); });
}
