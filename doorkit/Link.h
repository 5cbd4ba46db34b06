// The caller's byte channel behind the five operations the kit uses. The channel is a
// seam, installed as the machine is: the host's (a serial device, a socket handed over by
// a board, a connection back to the board, our own stdin/stdout) unless a test installs
// the in-memory twin (LinkMemory.h). Which host channel a port is, is the driver's
// setting, read from the environment when the link is opened (or given by the door as a
// default), never the kit's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "LinkChannel.h"
#include "ShortText.h"

namespace doorkit {

enum class EmulationMode : uint8_t { Plain = 0, Ansi = 1, Avatar = 2 };

// The caller's link as the door set it up, kept by the link: the port and its speed (0:
// a local door, no link), the caller's emulation and terminal, whether they are still
// there, and the driver that answered. The door's output and status line read it.
struct CallerLink {
    int32_t comPort = 0, baudRate = 0;
    EmulationMode emulation = EmulationMode::Plain;
    bool online = false;
    // The caller's terminal reads UTF-8 rather than CP437; the link translates both ways.
    bool callerUtf8 = false;
    ShortText<80> driverId;
};
// The door's one caller link, set back by startDoorKit.
CallerLink& callerLink();

// The channel in use: the host's unless another is installed. nullptr puts the host's back.
LinkChannel& linkChannel();
void installLinkChannel(LinkChannel* channel);

// What a send tells while it waits for a caller who reads slowly: the door's watch over the
// caller's time, inactivity and carrier, which may end the door. runDoor sets it.
class SendWaitWatch {
public:
    virtual void whileSendWaits() = 0;

protected:
    ~SendWaitWatch() = default;
};
// nullptr: a send only waits.
void watchSendWaits(SendWaitWatch* watch);

// The kit's operations on the installed channel.
bool openLink(int comPort, std::string& driverId);
// What one output operation sends, in one call. While the caller's side lags more than
// OutputAhead bytes behind, waits for it with the caller's limits still counting.
void sendBytes(std::string_view bytes);
void sendByte(uint8_t byte);
// Waits ms milliseconds as the machine's delay does, handing queued output on meanwhile.
void pauseSending(int ms);
uint8_t receiveByte();
LinkStatus linkStatus();
void closeLink();
// The caller is gone: the channel given back as found, nothing sent.
void abandonLink();
int linkWaitFd();
const std::string& linkError();
// Whether the caller on port comPort is on our own standard input and output.
bool linkOnLocalTerminal(int comPort);

// How far the door may run ahead of a caller who reads slowly.
constexpr size_t OutputAhead = 4096;

}  // namespace doorkit
