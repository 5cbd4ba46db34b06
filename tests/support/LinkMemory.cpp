/*
 * Simulates a caller at the far end of a channel, with arrivals, reading pace and carrier loss all
 * judged by the machine's clock. Output is appended to one string, and a count of taken bytes
 * marks how far the caller has read. That count is brought up to date only when a method needs it.
 */
#include "LinkMemory.h"

#include <stdexcept>

#include "Link.h"
#include "Machine.h"

namespace doorkit {

namespace {

// Virtual time a door may wait for a caller who never reads before the test counts as
// hung, as the headless machine's idle limit does for keys.
constexpr int64_t StallLimitMs = 48LL * 3600 * 1000;

}  // namespace

MemoryLink::MemoryLink() { installLinkChannel(this); }

MemoryLink::~MemoryLink() {
    // A channel installed later by someone else stays in place.
    if (&linkChannel() == this) installLinkChannel(nullptr);
}

void MemoryLink::type(std::string_view bytes, uint64_t atMs) {
    for (unsigned char c : bytes) incoming.push_back({atMs, c});
}

void MemoryLink::record(const char* call) {
    calls.emplace_back(call);
    // The hook runs in mid-call: in receive() the byte is still queued, while in send() the output
    // is already stored.
    if (onCall) onCall(call);
}

bool MemoryLink::gone() {
    return carrierLostAtMs >= 0 && platform::machine().millis() >= uint64_t(carrierLostAtMs);
}

bool MemoryLink::byteWaiting() {
    return !incoming.empty() && incoming.front().atMs <= platform::machine().millis();
}

void MemoryLink::readOn() {
    uint64_t now = platform::machine().millis();
    // Once the carrier is lost, all output counts as taken, so the queue drains.
    if (readBytesPerSecond < 0 || gone()) {
        taken_ = sent.size();
    } else if (now > readUpToMs_) {
        // At 10 bytes per second, 250 ms buys 2 bytes and uses up 200 ms; the other 50 ms count
        // towards the next byte.
        uint64_t can = uint64_t(readBytesPerSecond) * (now - readUpToMs_) / 1000;
        size_t left = sent.size() - taken_;
        if (can >= left) {
            taken_ = sent.size();
            readUpToMs_ = now;
        } else if (can > 0) {
            taken_ += size_t(can);
            // Only the time that bought whole bytes is used up.
            readUpToMs_ += can * 1000 / uint64_t(readBytesPerSecond);
        }
    }
    if (taken_ == sent.size()) readUpToMs_ = now;  // an idle caller saves up no reading
}

size_t MemoryLink::taken() {
    readOn();
    return taken_;
}

bool MemoryLink::open(int comPort, std::string& driverId) {
    record("open");
    openedPorts.push_back(comPort);
    if (!driverAnswers) {
        error_ = "no driver";
        return false;
    }
    error_.clear();
    driverId = driverName;
    return true;
}

void MemoryLink::send(std::string_view bytes) {
    // Settle the old output first, or time before this send would count as reading the new bytes.
    readOn();
    sent.append(bytes);
    sends.emplace_back(bytes);
    record("send");
}

uint8_t MemoryLink::receive() {
    record("receive");
    if (!byteWaiting()) return 0;
    uint8_t b = incoming.front().byte;
    incoming.pop_front();
    return b;
}

LinkStatus MemoryLink::status() {
    record("status");
    return LinkStatus{byteWaiting(), !gone()};
}

void MemoryLink::close() { record("close"); }

size_t MemoryLink::queued() {
    readOn();
    return sent.size() - taken_;
}

void MemoryLink::waitForRoom(int ms) {
    size_t before = taken();
    platform::machine().delay(ms);
    // Any byte taken restarts the count, so only an unbroken stall reaches the limit.
    stalledMs_ = taken() > before ? 0 : stalledMs_ + ms;
    if (stalledMs_ > StallLimitMs) throw std::runtime_error("the door waited for ever for a caller who never reads");
}

}  // namespace doorkit
