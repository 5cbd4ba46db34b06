// A stand-in for the caller's channel: records every call of the five operations in
// linkTrace() and serves bytes and a carrier on the headless machine's clock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace doorkit::testing {

struct FakeChannel {
    bool driverAnswers = true;
    std::string driverName = "Test channel on port 1";
    struct Arrival {
        uint64_t atMs;  // machine millis() from which the byte is waiting
        uint8_t byte;
    };
    std::deque<Arrival> incoming;
    int64_t carrierLostAtMs = -1;  // millis() from which the caller is gone; -1 never
    std::string sent;               // every byte given to sendByte
    std::vector<int> openedPorts;
    // Called after each call is recorded, to look at the screen at that moment.
    std::function<void(const std::string& call)> onCall;
};

// Fresh for each test: call resetFakeChannel() first.
FakeChannel& fakeChannel();
void resetFakeChannel();

}  // namespace doorkit::testing
