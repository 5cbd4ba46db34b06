#include "KitClock.h"

namespace doorkit {

namespace {

// The clock reading at start-up and the steady milliseconds it was taken at.
uint32_t clockAtStart = 0;
uint64_t millisAtStart = 0;

}  // namespace

uint32_t clockSecondsAt(const platform::DateTime& t) {
    static constexpr uint32_t daysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int month = t.month >= 1 && t.month <= 12 ? t.month : 1;
    // Unsigned arithmetic wraps as the 32-bit sum did.
    uint32_t s = (daysBefore[month - 1] + uint32_t(t.day)) * 86400u;
    s += uint32_t(t.year - 1980) * 31536000u;
    s += uint32_t(t.hour) * 3600u + uint32_t(t.minute) * 60u + uint32_t(t.second);
    return s;
}

uint32_t startKitClock() {
    platform::Machine& m = platform::machine();
    clockAtStart = clockSecondsAt(m.now());
    millisAtStart = m.millis();
    return clockAtStart;
}

uint32_t clockSeconds() {
    uint64_t elapsedMs = platform::machine().millis() - millisAtStart;
    return clockAtStart + uint32_t(elapsedMs / 1000);
}

int msUntilNextSecond() {
    uint64_t elapsedMs = platform::machine().millis() - millisAtStart;
    return int(1000 - elapsedMs % 1000);
}

}  // namespace doorkit
