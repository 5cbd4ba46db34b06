// The ANSI viewer door: a welcome, the lettered menu of the folder's .ANS screens, and the
// chosen screen, until "-" ends it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DoorKit.h"
#include "DropFile.h"

namespace ansidoor {

struct MenuEntry {
    char letter;
    std::string shown;  // at most 12 characters, as the menu's columns hold them
    std::string path;   // the very file the letter opens
};
// The .ANS files of the current folder in the platform's search order, at most 26.
std::vector<MenuEntry> collectFiles();
// A name as the menu shows it: in CP437, at most 12 characters; a longer name keeps
// its start and its extension around a "~".
std::string menuName(std::string_view hostName);

// How the door is opened: the fixed local door, or the door of a board's caller as the
// board's drop file names them, on the channel dropFileChannel gave.
struct DoorOpening {
    bool onBoard = false;
    bool utf8 = false;  // the caller's terminal reads UTF-8
    int baud = 0;       // the pace the screens are shown at, bits a second; 0: at once
    doorkit::DropFile drop;
    std::string channel;
};

// The program's main routine, to run inside runDoor; ends through exitDoor.
[[noreturn]] void ansiDoor(const DoorOpening& opening);

}  // namespace ansidoor
