// A small door to try the kit's caller side for real: started by a board (or a TCP
// listener standing in for one) with the caller's port and speed, it greets the caller
// in colour, echoes what they type, and ends on Esc.
//
//   DOOR_COM1=telnet:3 exampledoor [--utf8] 1 38400 [name]
//   exampledoor -d DROPFILE [PORT]          (the board's drop file names the caller)
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "CommandLine.h"
#include "DoorKit.h"
#include "DropFile.h"
#include "Link.h"
#include "LinkHost.h"
#include "ShownName.h"

namespace {

using namespace doorkit;

constexpr uint8_t Esc = 27;

int exampleDoor(const std::function<void()>& open, const std::string& name) {
    open();
    bool noChannel = door().result == ResultCode::NoDriver;
    if (noChannel) {
        // Only the operator sees why; the caller, if any, is not on a channel we know.
        std::string why = linkError();
        putText(1, 24, padRight(" " + why, 80), 12);
    }
    clearScreen();
    setColor(14);
    writeLine("Welcome to the example door, " + name + "!", 1);
    setColor(11);
    std::string way = callerLink().baudRate == 0 ? "the local console" : noChannel ? "a port with no channel set up" : callerLink().driverId.str();
    writeLine("You came in on " + way + ".", 2);
    setColor(10);
    writeLine("Type anything: it comes back to you in white. Esc ends the door.", 2);
    setColor(15);
    for (;;) {
        uint8_t key = getKey();
        if (key == Esc) break;
        if (key == 13) writeLine("", 1);
        else writeText(std::string(1, static_cast<char>(key)));
    }
    writeLine("", 1);
    setColor(13);
    writeLine("Thanks for calling. Bye!", 1);
    exitDoor();
}

// The kit's own number reading; a text it cannot read gives 0, so only "0" may be 0.
bool parseNumber(std::string_view text, int32_t& value) {
    value = textToNumber(text);
    return value > 0 || text == "0";
}

const char* usageText =
    "usage: exampledoor [--utf8] PORT SPEED [NAME]\n"
    "       exampledoor [--utf8] -d DROPFILE [PORT]\n"
    "  PORT   the caller's port, 1 for COM1: its channel is set in DOOR_COM1\n"
    "         (a device path, socket:N, telnet:N or stdio)\n"
    "  SPEED  the caller's speed, shown on the status line; 0 for a local door\n"
    "  -d     the caller named in a board's drop file (DOOR32.SYS, DOOR.SYS or\n"
    "         DORINFOn.DEF), on the connection it names\n"
    "         (with PORT: connected back to the board on 127.0.0.1:PORT)\n"
    "  --utf8 the caller's terminal reads UTF-8, not CP437\n";

}  // namespace

int main(int argc, char** argv) {
    if (auto done = platform::helpOrVersion(argc, argv, "exampledoor", usageText)) return *done;
    bool utf8 = argc >= 2 && std::string_view(argv[1]) == "--utf8";
    if (utf8) {
        --argc;
        ++argv;
    }
    if ((argc == 3 || argc == 4) && std::string_view(argv[1]) == "-d") {
        DropFile drop;
        std::string error;
        int back = 0;
        if (argc == 4 && !parsePort(argv[3], back)) {
            std::fprintf(stderr, "exampledoor: \"%s\" is %s\n", platform::shownName(argv[3]).c_str(), NotAPort);
            return 2;
        }
        if (!readDropFile(argv[2], drop, error)) {
            std::fprintf(stderr, "exampledoor: %s\n", platform::shownName(error).c_str());
            return 1;
        }
        // Before the machine opens descriptors of its own.
        std::string channel;
        if (!dropFileChannel(drop, back, channel, error)) {
            std::fprintf(stderr, "exampledoor: drop file %s: %s\n", platform::shownName(argv[2]).c_str(),
                         platform::shownName(error).c_str());
            return 1;
        }
        auto open = [&] {
            callerLink().callerUtf8 = utf8;
            initDoorFromDropFile(drop, channel, 25);
        };
        return platform::runMain(
            [&] { return runDoor([&] { return exampleDoor(open, drop.realName); }); });
    }
    int32_t port = 0, speed = 0;
    if (argc < 3 || argc > 4 || !parseNumber(argv[1], port) || !parseNumber(argv[2], speed)) {
        std::fputs(usageText, stderr);
        return 2;
    }
    std::string name = argc == 4 ? argv[3] : "Guest";
    auto open = [&] {
        callerLink().callerUtf8 = utf8;
        initDoor(port, speed, name, "", 10 * 60, EmulationMode::Ansi, 25);
    };
    return platform::runMain([&] { return runDoor([&] { return exampleDoor(open, name); }); });
}
