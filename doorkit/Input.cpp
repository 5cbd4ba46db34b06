// Keys from both sides. The guard over the caller (CallerGuard.h) runs in each pass of
// getKey; there is no other loop.
#include "Input.h"

#include <span>

#include "CallerGuard.h"
#include "CallerWatch.h"
#include "DoorSession.h"
#include "DoorState.h"
#include "KitClock.h"
#include "Link.h"
#include "Machine.h"

namespace doorkit {

namespace {

// A time slice handed back to the host when the program asked for one pass only.
constexpr int SliceMs = 10;
// While the caller has not taken all output yet, it is handed on in steps this short.
constexpr int PendingStepMs = 10;
// With a local key that may not be read in the way, the caller's keys are looked for this
// often.
constexpr int BlockedStepMs = 50;

LinkStatus askLink() { return callerLink().baudRate != 0 ? linkStatus() : LinkStatus{}; }

// Waits for a key from either side, a caller's byte, or the next second of the clock
// (the status line's counts change no sooner); queued output goes on meanwhile.
void idleWait(const DoorState& d, int ms) {
    platform::Machine& m = platform::machine();
    bool onLink = callerLink().baudRate != 0;
    if (onLink && linkChannel().queued() > 0 && ms > PendingStepMs) ms = PendingStepMs;
    // A key that will not be read would end every wait at once; the caller's keys are
    // then looked for in short steps.
    if (!d.localKeyboard && m.keyWaiting()) {
        bool callerTypes = onLink && d.remoteKeyboard;
        m.delay(callerTypes && ms > BlockedStepMs ? BlockedStepMs : ms);
        return;
    }
    int fd = onLink && d.remoteKeyboard ? linkWaitFd() : -1;
    if (fd >= 0)
        m.waitForInput(ms, std::span<const int>(&fd, 1));
    else
        m.waitForInput(ms);
}

}  // namespace

uint8_t getKey() {
    if (!checkReady()) return 0;
    DoorState& d = door();
    platform::Machine& m = platform::machine();
    uint8_t key = 0;
    // Each wait for a key may ring once before the inactivity limit.
    callerWatch().idleWarned = false;
    for (;;) {
        advanceGuard();

        // Each side is asked once a pass: each ask may cost the host a poll. The link's
        // answer also gives the carrier the guard below checks.
        bool local = m.keyWaiting();
        LinkStatus link = askLink();
        // Without a caller, a keyboard that is gone can never give the key: rather than
        // wait out the time limit, the host says why and ends the run.
        if (!local && callerLink().baudRate == 0 && d.waitForKey && m.keyboardGone()) m.readKey();
        bool taken = false;
        if (local && d.localKeyboard) {
            key = d.localKeyFilter(m.readKey());
            taken = true;
        } else if (link.dataAvailable && d.remoteKeyboard) {
            key = d.remoteKeyFilter(receiveByte());
            taken = true;
        }
        if (taken) callerWatch().idleSeconds = 0;
        // One pass asked for: the rest of the time slice goes back to the host, or with
        // time slicing off the pass returns at once.
        if (!taken && !d.waitForKey && d.timeSlicing) giveTimeSlice();

        guardCaller(true, link);

        if (key != 0 || !d.waitForKey) return key;
        // Between passes, until something can change. Also when something is waiting that
        // may not be taken (a keyboard switched off), or the door would spin.
        if (!taken) idleWait(d, msUntilNextSecond());
    }
}

bool charReady() { return platform::machine().keyWaiting() || remoteCharReady(); }

bool remoteCharReady() {
    if (!checkReady() || callerLink().baudRate == 0) return false;
    return linkStatus().dataAvailable;
}

// The host is the multitasker: idle time goes back to it by waiting a moment for input
// from the keyboard or the caller, whatever osKind says.
void giveTimeSlice() { idleWait(door(), SliceMs); }

}  // namespace doorkit
