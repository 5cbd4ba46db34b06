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

namespace doorkit {

struct LinkStatus {
    bool dataAvailable = false;
    bool carrier = false;
};

class LinkChannel {
public:
    virtual ~LinkChannel() = default;
    // Attaches to the channel of port comPort (COM1 = 1). Answers whether a driver
    // answered; then driverId names the channel. Without one, driverId is left as it was.
    virtual bool open(int comPort, std::string& driverId) = 0;
    // Queues the bytes and hands the caller's side what it takes now; never waits. A peer
    // that has gone never kills or hangs us: its bytes are dropped.
    virtual void send(std::string_view bytes) = 0;
    // Called after status showed a waiting byte.
    virtual uint8_t receive() = 0;
    // Also hands on queued output.
    virtual LinkStatus status() = 0;
    // Drains the output while it moves, pauses 500 ms, releases the channel.
    virtual void close() = 0;
    // Output the caller's side has not taken yet; 0 once the caller is gone.
    virtual size_t queued() = 0;
    // Waits at most ms for the caller's side to take queued output (or to hang up).
    virtual void waitForRoom(int ms) = 0;
    // Descriptor the idle wait polls for caller input; -1 when there is none.
    virtual int waitFd() = 0;
    // Why the last open found no channel; empty after a successful open.
    virtual const std::string& error() = 0;
};

// The channel in use: the host's unless another is installed. nullptr puts the host's back.
LinkChannel& linkChannel();
void installLinkChannel(LinkChannel* channel);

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

// How far the door may run ahead of a caller who reads slowly.
constexpr size_t OutputAhead = 4096;

// A TCP port as a command line or a setting names it: decimal digits, 1 to 65535.
bool parsePort(std::string_view text, int& port);
constexpr const char* NotAPort = "not a port number (1 to 65535)";

}  // namespace doorkit
