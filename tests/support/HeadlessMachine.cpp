/*
 * Runs a program against virtual time and a queue of scripted steps instead of a real keyboard and
 * clock. Key reads and waits take from the head of that queue, and an unexpired pause there holds
 * back every key behind it. Reads, waits and delays move the shared millisecond counter, from
 * which wall time is derived through an offset.
 */
#include "HeadlessMachine.h"

#include <poll.h>

#include <ctime>

namespace platform {

namespace {
// timegm reads the fields as UTC, so the host's time zone has no effect; hundredths are left to
// the caller.
int64_t toEpoch(const DateTime& dt) {
    std::tm t{};
    t.tm_year = dt.year - 1900;
    t.tm_mon = dt.month - 1;
    t.tm_mday = dt.day;
    t.tm_hour = dt.hour;
    t.tm_min = dt.minute;
    t.tm_sec = dt.second;
    return static_cast<int64_t>(timegm(&t));
}
}  // namespace

HeadlessMachine::HeadlessMachine(int columns) : Machine(columns) {
    setNow(DateTime{2026, 12, 31, 12, 0, 0, 0});
    installMachine(this);
}

HeadlessMachine::~HeadlessMachine() = default;

void HeadlessMachine::type(std::string_view bytes) {
    for (unsigned char c : bytes) script_.push_back({false, c});
}

void HeadlessMachine::pressScan(uint8_t scanCode) {
    script_.push_back({false, 0});
    script_.push_back({false, scanCode});
}

void HeadlessMachine::pause(int ms) { script_.push_back({true, ms}); }

size_t HeadlessMachine::keysLeft() const {
    size_t n = 0;
    for (const Step& s : script_) n += s.isPause ? 0 : 1;
    return n;
}

void HeadlessMachine::setNow(const DateTime& dt) {
    // The wall clock jumps; millis() stays monotonic.
    epochOffsetMs_ = toEpoch(dt) * 1000 + dt.hundredths * 10 - nowMs_;
}

void HeadlessMachine::advance(int ms) { nowMs_ += ms; }

// A pause at the head of the script starts counting when the program first looks at it.
void HeadlessMachine::releasePauses() {
    while (!script_.empty() && script_.front().isPause) {
        // The end is fixed once: a 500 ms pause first seen at 2000 ends at 2500, however often it
        // is looked at.
        if (pausedUntil_ < 0) pausedUntil_ = nowMs_ + script_.front().value;
        if (nowMs_ < pausedUntil_) return;
        script_.pop_front();
        pausedUntil_ = -1;
    }
}

bool HeadlessMachine::keyWaiting() {
    releasePauses();
    return !script_.empty() && !script_.front().isPause;
}

uint8_t HeadlessMachine::readKey() {
    showPending();
    while (!keyWaiting()) {
        if (script_.empty()) throw ScriptExhausted();
        // keyWaiting() has just set pausedUntil_, since a non-empty script without a ready key has
        // a running pause at its head.
        nowMs_ = pausedUntil_;  // jump to the end of the pause
    }
    auto key = static_cast<uint8_t>(script_.front().value);
    script_.pop_front();
    idleSince_ = nowMs_;
    return key;
}

// Keys behind a pause that is still running survive the flush.
void HeadlessMachine::flushKeys() {
    while (keyWaiting()) script_.pop_front();
}

bool HeadlessMachine::waitForInput(int ms, std::span<const int> fds) {
    showPending();
    if (keyWaiting()) return true;
    if (!fds.empty()) {
        // Real descriptors (a socketpair in a test) are polled for real, but briefly.
        std::vector<pollfd> p;
        for (int fd : fds) p.push_back({fd, POLLIN, 0});
        // A ready descriptor ends the wait with false, because no key came, and leaves the clock
        // alone.
        if (poll(p.data(), p.size(), 0) > 0) return false;
    }
    if (script_.empty() && nowMs_ - idleSince_ > idleLimitMs) throw ScriptExhausted();
    int64_t target = nowMs_ + ms;
    // Stopping at the pause's end lets the key behind it arrive on time: a 1000 ms wait from 2000
    // stops at 2500 if the pause ends there.
    if (pausedUntil_ >= 0 && pausedUntil_ < target) target = pausedUntil_;
    nowMs_ = target;
    return keyWaiting();
}

void HeadlessMachine::delay(int ms) {
    showPending();
    if (ms > 0) nowMs_ += ms;
}

DateTime HeadlessMachine::now() {
    int64_t wallMs = epochOffsetMs_ + nowMs_;
    std::time_t secs = static_cast<std::time_t>(wallMs / 1000);
    std::tm t{};
    gmtime_r(&secs, &t);
    return DateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                     static_cast<int>((wallMs % 1000) / 10)};
}

void HeadlessMachine::bell() {
    ++bells_;
    bellTimes.push_back(millis());
}

}  // namespace platform
