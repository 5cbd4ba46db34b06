// ANSIDOOR: without arguments the local door; with a board's DOOR32.SYS the door of the
// caller it names, and with a port after it connected back to the board on that port.
#include <cstdio>
#include <string>

#include "AnsiDoor.h"
#include "CommandLine.h"
#include "Machine.h"

namespace {

const char* usageText =
    "usage: ansidoor                    the local viewer of this folder's .ANS screens\n"
    "       ansidoor DOOR32.SYS [PORT]  the door for the board's caller named in the drop\n"
    "                                   file; with PORT, connected to 127.0.0.1:PORT\n";

int usage() {
    std::fputs(usageText, stderr);
    return 2;
}

bool parsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(text);
    return port >= 1 && port <= 65535;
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
        if (argc == 3 && !parsePort(argv[2], port)) {
            std::fprintf(stderr, "ansidoor: \"%s\" is not a port number (1 to 65535)\n", argv[2]);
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
