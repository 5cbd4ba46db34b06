// The seam a caller's byte channel fills: the host's (LinkHost.h) or the in-memory twin
// of the tests (LinkMemory.h). The kit's operations on it are in Link.h.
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
    // After a lost carrier: gives the channel back as it was found (a line's modes, our
    // descriptors) without sending or waiting.
    virtual void abandon() {}
    // Output the caller's side has not taken yet; 0 once the caller is gone.
    virtual size_t queued() = 0;
    // Waits at most ms for the caller's side to take queued output (or to hang up).
    virtual void waitForRoom(int ms) = 0;
    // Descriptor the idle wait polls for caller input; -1 when there is none.
    virtual int waitFd() = 0;
    // Why the last open found no channel; empty after a successful open.
    virtual const std::string& error() = 0;
    // Whether port comPort's channel is our own standard input and output, where the
    // local terminal is the caller's: asked before anything is drawn for the operator.
    virtual bool onLocalTerminal(int /*comPort*/) { return false; }
};

}  // namespace doorkit
