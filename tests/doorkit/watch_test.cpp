// The caller watch alone: no machine, no screen, no link; only its counts and findings.
#include <gtest/gtest.h>

#include "CallerWatch.h"

using namespace doorkit;

namespace {

TEST(CallerWatch, CountsMoveWithTheClockWhileItRuns) {
    CallerWatch w;
    // The starting time is capped at 59999 seconds; 1000 is the clock reading from which the later
    // ones are counted.
    startCallerWatch(w, 70000, 1000);
    EXPECT_EQ(w.timeLeft, 59999);
    advanceCallerWatch(w, 1007);
    EXPECT_EQ(w.timeLeft, 59992);
    EXPECT_EQ(w.idleSeconds, 7);
    w.clockRunning = false;
    // A stopped watch still takes note of the reading. Otherwise the next call would charge 1101 -
    // 1007 = 94 seconds instead of 1.
    advanceCallerWatch(w, 1100);
    EXPECT_EQ(w.timeLeft, 59992) << "a stopped clock charges nothing";
    w.clockRunning = true;
    advanceCallerWatch(w, 1101);
    EXPECT_EQ(w.timeLeft, 59991) << "nor later, for the time it stood";
    EXPECT_EQ(w.idleSeconds, 8);
}

// The last minute starts at limit - 60, and the limit itself already counts as timed out, ahead of
// any bell. With warn false the finding is LastMinute but idleWarned stays unset, so the warning
// is not used up by a wait to send.
TEST(CallerWatch, Inactivity) {
    const struct {
        const char* name;
        uint16_t limit;
        int32_t idle;
        bool warn, warnedBefore;
        IdleFinding finding;
        bool warnedAfter;
    } cases[] = {
        {"no limit", 0, 5000, true, false, IdleFinding::Unwatched, false},
        {"early on", 180, 119, true, false, IdleFinding::Counting, false},
        {"the last minute rings once", 180, 120, true, false, IdleFinding::RingNow, true},
        {"and then only counts", 180, 150, true, true, IdleFinding::LastMinute, true},
        {"a wait to send does not ring", 180, 150, false, false, IdleFinding::LastMinute, false},
        {"at the limit", 180, 180, true, false, IdleFinding::TimedOut, false},
        {"a limit under a minute has no warning", 30, 29, true, false, IdleFinding::Counting, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CallerWatch w;
        w.inactivityLimit = c.limit;
        w.idleSeconds = c.idle;
        w.idleWarned = c.warnedBefore;
        EXPECT_EQ(checkIdle(w, c.warn), c.finding);
        EXPECT_EQ(w.idleWarned, c.warnedAfter);
    }
}

// Left covers both more than 60 seconds and a last minute already warned of; minuteWarned tells
// them apart. Only a count above 60 clears the flag here. At 0 or below the finding is Up,
// whatever the flag says, and the flag is left as it was.
TEST(CallerWatch, TimeLeft) {
    const struct {
        const char* name;
        int32_t left;
        bool warn, warnedBefore;
        TimeFinding finding;
        bool warnedAfter;
    } cases[] = {
        {"plenty", 61, true, true, TimeFinding::Left, false},
        {"the last minute warns once", 60, true, false, TimeFinding::WarnNow, true},
        {"and then not again", 30, true, true, TimeFinding::Left, true},
        {"a wait to send does not warn", 30, false, false, TimeFinding::Left, false},
        {"run out", 0, true, false, TimeFinding::Up, false},
        {"overdue", -5, true, true, TimeFinding::Up, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CallerWatch w;
        w.timeLeft = c.left;
        w.minuteWarned = c.warnedBefore;
        EXPECT_EQ(checkTimeLeft(w, c.warn), c.finding);
        EXPECT_EQ(w.minuteWarned, c.warnedAfter);
    }
}

}  // namespace
