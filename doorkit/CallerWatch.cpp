/*
 * Counts one caller's remaining and idle seconds from the differences between clock readings, and
 * reports what a look at either count finds, a look changing only the warned flags.
 */
#include "CallerWatch.h"

namespace doorkit {

namespace {

CallerWatch watch;

constexpr int32_t LongestLimit = 59999;
constexpr int32_t WarnBefore = 60;

}  // namespace

CallerWatch& callerWatch() { return watch; }

void startCallerWatch(CallerWatch& w, int32_t timeLimit, uint32_t now) {
    w.timeLeft = timeLimit > 60000 ? LongestLimit : timeLimit;
    w.lastClock = now;
    w.idleSeconds = 0;
}

void advanceCallerWatch(CallerWatch& w, uint32_t now) {
    int32_t delta = int32_t(now - w.lastClock);
    // Taken even while the counts stand still, so the stopped stretch is not charged once the
    // clock runs again.
    w.lastClock = now;
    if (w.clockRunning) {
        w.timeLeft -= delta;
        w.idleSeconds += delta;
    }
}

IdleFinding checkIdle(CallerWatch& w, bool warn) {
    if (w.inactivityLimit == 0) return IdleFinding::Unwatched;
    if (w.idleSeconds >= w.inactivityLimit) return IdleFinding::TimedOut;
    // With a limit of 180 the last minute begins at 120 idle seconds; a limit under 60 has no last
    // minute and gives no warning.
    if (w.inactivityLimit < WarnBefore || w.idleSeconds < w.inactivityLimit - WarnBefore) return IdleFinding::Counting;
    if (!warn || w.idleWarned) return IdleFinding::LastMinute;
    w.idleWarned = true;
    return IdleFinding::RingNow;
}

TimeFinding checkTimeLeft(CallerWatch& w, bool warn) {
    if (w.timeLeft <= 0) return TimeFinding::Up;
    if (w.timeLeft > WarnBefore) {
        w.minuteWarned = false;
        return TimeFinding::Left;
    }
    if (!warn || w.minuteWarned) return TimeFinding::Left;
    w.minuteWarned = true;
    return TimeFinding::WarnNow;
}

}  // namespace doorkit
