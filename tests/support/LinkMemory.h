// The in-memory twin of the caller's channel, for tests: keys that arrive on the
// machine's clock, a caller who reads at a given pace or not at all, a carrier that drops
// at a given time, and a record of every call. Installs itself while it lives, as the
// headless machine does.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "LinkChannel.h"

namespace doorkit {

class MemoryLink final : public LinkChannel {
public:
    MemoryLink();
    ~MemoryLink() override;
    MemoryLink(const MemoryLink&) = delete;
    MemoryLink& operator=(const MemoryLink&) = delete;

    bool driverAnswers = true;
    std::string driverName = "Test channel on port 1";
    struct Arrival {
        uint64_t atMs;  // machine millis() from which the byte is waiting
        uint8_t byte;
    };
    std::deque<Arrival> incoming;
    // The caller types bytes, waiting from atMs on.
    void type(std::string_view bytes, uint64_t atMs = 0);
    int64_t carrierLostAtMs = -1;  // millis() from which the caller is gone; -1 never
    // How fast the caller takes the door's output, in bytes per second of the machine's
    // clock; -1 at once, 0 not at all.
    int64_t readBytesPerSecond = -1;

    std::string sent;                // every byte given to send, in order
    std::vector<std::string> sends;  // each send call's bytes
    std::vector<int> openedPorts;
    std::vector<std::string> calls;  // "open", "send", "receive", "status", "close"
    // Called after each call is recorded, to look at the screen at that moment.
    std::function<void(const std::string& call)> onCall;

    // Bytes the caller has taken so far.
    size_t taken();

    bool open(int comPort, std::string& driverId) override;
    void send(std::string_view bytes) override;
    uint8_t receive() override;
    LinkStatus status() override;
    void close() override;
    size_t queued() override;
    void waitForRoom(int ms) override;
    int waitFd() override { return -1; }  // the idle wait then moves the machine's clock itself
    const std::string& error() override { return error_; }

private:
    void record(const char* call);
    bool byteWaiting();
    bool gone();
    void readOn();

    std::string error_;
    size_t taken_ = 0;
    uint64_t readUpToMs_ = 0;  // the caller's reading is counted up to this time
    int64_t stalledMs_ = 0;
};

}  // namespace doorkit
