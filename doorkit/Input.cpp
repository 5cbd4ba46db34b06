// Keys from both sides, and the watch kept meanwhile over the caller: time limit,
// inactivity, carrier. All of it runs inside getKey; there is no other loop.
#include "Input.h"

#include <span>

#include "DoorSession.h"
#include "DoorState.h"
#include "KitClock.h"
#include "Link.h"
#include "Machine.h"
#include "Output.h"
#include "Pen.h"
#include "PutText.h"
#include "TextHelpers.h"

namespace doorkit {

namespace {

// A time slice handed back to the host when the program asked for one pass only.
constexpr int SliceMs = 10;
// While the caller has not taken all output yet, it is handed on in steps this short.
constexpr int PendingStepMs = 10;
// With a local key that may not be read in the way, the caller's keys are looked for this
// often.
constexpr int BlockedStepMs = 50;

std::string minutesAndSeconds(int32_t seconds) { return numberText(seconds / 60) + ":" + twoDigits(seconds % 60); }

// The inactivity count has the five cells up to "TL:"; padded so that a count that gets
// shorter (10:05, then 0:00 after a key) leaves no digit of the longer one behind.
constexpr int16_t IdleFieldWidth = 5;

// Shown once the time has run out. Formed from the magnitude, so that a pass that comes
// late reads -0:02 rather than -0:-2.
std::string overdueText(int32_t timeLeft) {
    int64_t late = -int64_t(timeLeft);
    return "-" + std::to_string(late / 60) + ":" + twoDigits(int32_t(late % 60));
}

void warnLastMinute(DoorState& d) {
    writeText("\a\a");
    uint8_t kept = penAttribute(pen());
    setColor(12);
    writeLine("\r\n* You have less then 1 minute left online!", 1);
    setColor(kept);
    d.minuteWarned = true;
}

void advanceClock(DoorState& d) {
    uint32_t now = clockSeconds();
    int32_t delta = int32_t(now - d.lastClock);
    d.lastClock = now;
    if (d.clockRunning) {
        d.timeLeft -= delta;
        d.idleSeconds += delta;
    }
}

// warn: bells and the last-minute message, which only a door waiting for a key gives.
void watchInactivity(DoorState& d, bool warn) {
    if (d.inactivityLimit == 0) return;
    if (d.idleSeconds >= d.inactivityLimit) {
        inactivityTimeout();
    } else if (d.inactivityLimit >= 60 && d.idleSeconds >= d.inactivityLimit - 60) {
        if (d.statusRow != 0)
            putText(65, d.statusRow, padRight(minutesAndSeconds(d.idleSeconds), IdleFieldWidth), d.idleWarnColour);
        if (warn && !d.idleWarned) {
            writeText("\a\a");
            pauseSending(500);
            writeText("\a");
            d.idleWarned = true;
        }
    } else if (d.statusRow != 0) {
        std::string count = d.idleSeconds > 15 ? minutesAndSeconds(d.idleSeconds) : "0:00";
        putText(65, d.statusRow, padRight(count, IdleFieldWidth), d.idleColour);
    }
}

void watchTimeLimit(DoorState& d, bool warn) {
    if (d.timeLeft <= 0) {
        if (d.statusRow != 0) putText(74, d.statusRow, padRight(overdueText(d.timeLeft), 6), d.timeUpColour);
        timeLimitExceeded();
    }
    if (d.timeLeft <= 60) {
        if (warn && !d.minuteWarned) warnLastMinute(d);
    } else {
        d.minuteWarned = false;
    }
    if (d.statusRow != 0) putText(74, d.statusRow, padRight(minutesAndSeconds(d.timeLeft), 6), d.timeLeftColour);
}

// The limits and the carrier, as every pass and every wait to send checks them. link is
// what the caller's channel last answered; a local door has none to ask.
void watchCaller(DoorState& d, bool warn, const LinkStatus& link) {
    watchInactivity(d, warn);
    watchTimeLimit(d, warn);
    if (d.baudRate != 0 && !link.carrier) {
        if (d.onCarrierLost) d.onCarrierLost();
        else lostCarrier();
    }
}

LinkStatus askLink(const DoorState& d) { return d.baudRate != 0 ? linkStatus() : LinkStatus{}; }

// Waits for a key from either side, a caller's byte, or the next second of the clock
// (the status line's counts change no sooner); queued output goes on meanwhile.
void idleWait(DoorState& d, int ms) {
    platform::Machine& m = platform::machine();
    if (d.baudRate != 0 && linkChannel().queued() > 0 && ms > PendingStepMs) ms = PendingStepMs;
    // A key that will not be read would end every wait at once; the caller's keys are
    // then looked for in short steps.
    if (!d.localKeyboard && m.keyWaiting()) {
        bool callerTypes = d.baudRate != 0 && d.remoteKeyboard;
        m.delay(callerTypes && ms > BlockedStepMs ? BlockedStepMs : ms);
        return;
    }
    int fd = d.baudRate != 0 && d.remoteKeyboard ? linkWaitFd() : -1;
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
    d.idleWarned = false;
    for (;;) {
        advanceClock(d);

        // Each side is asked once a pass: each ask may cost the host a poll. The link's
        // answer also gives the carrier the watch below checks.
        bool local = m.keyWaiting();
        LinkStatus link = askLink(d);
        // Without a caller, a keyboard that is gone can never give the key: rather than
        // wait out the time limit, the host says why and ends the run.
        if (!local && d.baudRate == 0 && d.waitForKey && m.keyboardGone()) m.readKey();
        bool taken = false;
        if (local && d.localKeyboard) {
            key = d.localKeyFilter(m.readKey());
            taken = true;
        } else if (link.dataAvailable && d.remoteKeyboard) {
            key = d.remoteKeyFilter(receiveByte());
            taken = true;
        }
        if (taken) d.idleSeconds = 0;
        // One pass asked for: the rest of the time slice goes back to the host, or with
        // time slicing off the pass returns at once.
        if (!taken && !d.waitForKey && d.timeSlicing) giveTimeSlice();

        watchCaller(d, true, link);

        if (key != 0 || !d.waitForKey) return key;
        // Between passes, until something can change. Also when something is waiting that
        // may not be taken (a keyboard switched off), or the door would spin.
        if (!taken) idleWait(d, msUntilNextSecond());
    }
}

void watchCallerWhileSending() {
    DoorState& d = door();
    if (!d.initialised) return;
    advanceClock(d);
    watchCaller(d, false, askLink(d));
}

bool charReady() { return platform::machine().keyWaiting() || remoteCharReady(); }

bool remoteCharReady() {
    if (!checkReady() || door().baudRate == 0) return false;
    return linkStatus().dataAvailable;
}

// The host is the multitasker: idle time goes back to it by waiting a moment for input
// from the keyboard or the caller, whatever osKind says.
void giveTimeSlice() { idleWait(door(), SliceMs); }

std::string formatHms(int32_t seconds) {
    int64_t s = seconds;
    std::string text;
    if (s < 0) {
        text = "-";
        s = -s;
    }
    return text + twoDigits(int32_t(s / 3600)) + ":" + twoDigits(int32_t(s % 3600 / 60)) + ":" +
           twoDigits(int32_t(s % 60));
}

void lostCarrier() {
    DoorState& d = door();
    d.online = false;
    // The caller is gone: the message is for the local screen only, whatever localOutput says.
    platform::Screen& screen = platform::machine().screen();
    screen.setForeground(12);
    screen.write("\r\n* Lost Carrier!");
    screen.lineEnd();
    exitDoor();
}

void inactivityTimeout() {
    setColor(12);
    writeLine("\r\n* Keyboard inactivity timeout!", 1);
    exitDoor();
}

void timeLimitExceeded() {
    setColor(12);
    writeLine(formatHms(door().timeLeft), 1);
    writeLine("\r\n* Daily time limit has been exceeded!", 1);
    exitDoor();
}

}  // namespace doorkit
