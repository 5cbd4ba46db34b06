// The watch over the caller: the time they have left, how long they have been idle, the
// inactivity limit, and which warnings were given, all counted on the kit's clock. Nothing
// here draws, sends or ends the door; the guard (CallerGuard.h) acts on what it finds.
#pragma once

#include <cstdint>

namespace doorkit {

struct CallerWatch {
    int32_t timeLeft = 0, idleSeconds = 0;  // seconds
    uint32_t lastClock = 0;                 // the kit's clock when last moved on
    uint16_t inactivityLimit = 180;         // seconds; 0 watches no inactivity
    bool clockRunning = true;               // off: neither count moves
    bool minuteWarned = false, idleWarned = false;
};

// The one caller's watch, set back by startDoorKit.
CallerWatch& callerWatch();

// initDoor: the time limit (at most 59999 seconds) counted from now, nothing idle yet.
void startCallerWatch(CallerWatch& w, int32_t timeLimit, uint32_t now);
// The kit's clock has moved on to now: while the clock runs, both counts move with it.
void advanceCallerWatch(CallerWatch& w, uint32_t now);

// What a look at the inactivity finds. warn: the look may give the warning (a door waiting
// for a key); the first one that does in the last minute before the limit rings.
enum class IdleFinding { Unwatched, Counting, LastMinute, RingNow, TimedOut };
IdleFinding checkIdle(CallerWatch& w, bool warn);

// What a look at the time left finds; WarnNow is the first look in the last minute that
// may warn. Time above a minute makes the warning due again.
enum class TimeFinding { Left, WarnNow, Up };
TimeFinding checkTimeLeft(CallerWatch& w, bool warn);

}  // namespace doorkit
