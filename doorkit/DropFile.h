// The drop file a board writes for the door it runs: who the caller is and where their
// connection is. DOOR32.SYS, DOOR.SYS and DORINFO#.DEF; any door on the kit takes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Link.h"

namespace doorkit {

enum class CommType : uint8_t { Local = 0, Serial = 1, Telnet = 2 };

// Which layout a drop file has, as its name says.
enum class DropFormat : uint8_t { Door32, DoorSys, DorInfo };

struct DropFile {
    CommType commType = CommType::Local;
    int32_t handle = -1;  // the caller's descriptor, inherited from the board; -1 for none
    int32_t comPort = 1;  // the port whose DOOR_COM<port> may name the caller's channel
    int32_t baudRate = 0;
    std::string boardName;
    int32_t userRecord = 0;
    std::string realName;
    std::string alias;
    int32_t securityLevel = 0;
    int32_t minutesLeft = 0;
    int32_t secondsLeft = -1;  // when the file gives seconds too; they win over the minutes
    EmulationMode emulation = EmulationMode::Ansi;
    int32_t nodeNumber = 1;
    int32_t screenLength = 0;  // the caller's rows when the file says; 0 when it does not
};

// The format a file's name gives, in any letter case: DOOR32.SYS, DOOR.SYS, DORINFO.DEF
// and DORINFOn.DEF (node n, 1 to 255). False for any other name. node is the one the
// name holds (1 for DORINFO.DEF), 0 for the others.
bool dropFormatOfName(std::string_view path, DropFormat& format, int32_t& node);

// A drop file's lines (CR LF, LF or CR ends a line; what follows the last one read is
// the board's own). False with a message naming the line, its field and what is wrong.
// A DORINFO#.DEF holds no node: drop's nodeNumber (the name's) is kept.
bool parseDropFile(std::string_view text, DropFile& drop, std::string& error);  // DOOR32.SYS
bool parseDropFile(std::string_view text, DropFormat format, DropFile& drop, std::string& error);
// Reads the file at path in the format its name gives; the message then begins with the
// path. Never waits on a pipe or a device in the file's place.
bool readDropFile(const std::string& path, DropFile& drop, std::string& error);

// The channel setting for the caller: connect:PORT when the board gave a port to connect
// back to; telnet:N (serial: socket:N) for an open socket N (serial: or terminal); stdio
// when the board put the caller on our standard input and output (a handle of -1, one
// that is not open, or a terminal on 0 to 2); empty for a local caller. False, with a
// message naming the line, for an open handle that is no socket (a pipe, a file).
//
// Ask it first thing, before the program opens descriptors of its own that could take
// the number of one the board meant but did not leave open.
bool dropFileChannel(const DropFile& drop, int connectPort, std::string& channel, std::string& error);

// initDoor for the drop file's caller on its port: that channel as the port's default (an
// explicit DOOR_COM<port> still wins), the names, the time left, the emulation and the node.
// A caller on a link whose speed reads 0 is taken at 38400, as 0 means local here.
void initDoorFromDropFile(const DropFile& drop, const std::string& channel, uint8_t statusRow);

}  // namespace doorkit
