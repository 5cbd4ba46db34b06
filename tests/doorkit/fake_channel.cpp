/*
 * Implements the link functions in memory, so a door program can run and be examined without a
 * real line. Each of the five operations first adds its name to linkTrace() and calls the test's
 * hook, and only then reads or changes the one shared FakeChannel. Arriving bytes and the loss of
 * the carrier depend on the machine's millis(), so a test brings them about by moving that clock.
 */
#include "fake_channel.h"

#include "Link.h"
#include "Machine.h"

namespace doorkit {

namespace testing {

FakeChannel& fakeChannel() {
    static FakeChannel channel;
    return channel;
}

void resetFakeChannel() {
    fakeChannel() = FakeChannel{};
    linkTrace().clear();
}

}  // namespace testing

namespace {

void record(const char* call) {
    linkTrace().push_back(call);
    if (testing::fakeChannel().onCall) testing::fakeChannel().onCall(call);
}

// Looks at the front only, so arrivals must be queued in order of time: a byte due at 500 ms holds
// back one behind it due at 100.
bool byteWaiting() {
    auto& c = testing::fakeChannel();
    return !c.incoming.empty() && c.incoming.front().atMs <= platform::machine().millis();
}

}  // namespace

std::vector<std::string>& linkTrace() {
    static std::vector<std::string> trace;
    return trace;
}

bool openLink(int comPort, std::string& driverId) {
    record("open");
    auto& c = testing::fakeChannel();
    c.openedPorts.push_back(comPort);
    if (!c.driverAnswers) return false;
    driverId = c.driverName;
    return true;
}

void sendByte(uint8_t byte) {
    record("send");
    testing::fakeChannel().sent += char(byte);
}

uint8_t receiveByte() {
    record("receive");
    auto& c = testing::fakeChannel();
    if (!byteWaiting()) return 0;
    uint8_t b = c.incoming.front().byte;
    c.incoming.pop_front();
    return b;
}

LinkStatus linkStatus() {
    record("status");
    auto& c = testing::fakeChannel();
    bool gone = c.carrierLostAtMs >= 0 && platform::machine().millis() >= uint64_t(c.carrierLostAtMs);
    return LinkStatus{byteWaiting(), !gone};
}

void closeLink() { record("close"); }

// No descriptor: the idle wait then moves the headless clock on by itself.
int linkWaitFd() { return -1; }

}  // namespace doorkit
