// DOOR32.SYS, the drop file a board writes for the door it runs: who the caller is and
// where their connection is. Any door on the kit can take one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "DoorState.h"

namespace doorkit {

enum class CommType : uint8_t { Local = 0, Serial = 1, Telnet = 2 };

struct DropFile {
    CommType commType = CommType::Local;
    int32_t handle = -1;  // the caller's descriptor, inherited from the board; -1 for none
    int32_t baudRate = 0;
    std::string boardName;
    int32_t userRecord = 0;
    std::string realName;
    std::string alias;
    int32_t securityLevel = 0;
    int32_t minutesLeft = 0;
    EmulationMode emulation = EmulationMode::Ansi;
    int32_t nodeNumber = 1;
};

// The eleven lines of a drop file (CR LF, LF or CR ends a line; what follows line 11 is
// the board's own). False with a message naming the line and what is wrong with it.
bool parseDropFile(std::string_view text, DropFile& drop, std::string& error);
// Reads the file at path; the message then begins with the path. Never waits on a pipe
// or a device in the file's place.
bool readDropFile(const std::string& path, DropFile& drop, std::string& error);

// The channel setting for the caller: connect:PORT when the board gave a port to connect
// back to; telnet:N (serial: socket:N) for an open descriptor N; stdio when the board put
// the caller on our standard input and output (a handle of -1, one that is not open, or a
// terminal on 0 to 2); empty for a local caller.

// Ask it first thing, before the program opens descriptors of its own that could take
// the number of one the board meant but did not leave open.
std::string dropFileChannel(const DropFile& drop, int connectPort = 0);

// initDoor for the drop file's caller on port 1: that channel as the port's default (an
// explicit DOOR_COM1 still wins), the names, the minutes left, the emulation and the node.
// A caller on a link whose speed reads 0 is taken at 38400, as 0 means local here.
void initDoorFromDropFile(const DropFile& drop, const std::string& channel, uint8_t statusRow);

}  // namespace doorkit
