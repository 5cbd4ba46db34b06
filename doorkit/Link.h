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

namespace doorkit {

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
int linkWaitFd();
const std::string& linkError();
// Whether the caller on port comPort is on our own standard input and output.
bool linkOnLocalTerminal(int comPort);

// How far the door may run ahead of a caller who reads slowly.
constexpr size_t OutputAhead = 4096;

}  // namespace doorkit
