/*
 * Checks the caller's idle time, time left and carrier, and warns or ends the session by what it
 * finds. advanceGuard brings the shared caller watch up to the clock; guardCaller then judges that
 * watch and the link status it is handed. watchCallerWhileSending does both steps in that order,
 * with warn off.
 */
#include "CallerGuard.h"

#include "CallerWatch.h"
#include "DoorSession.h"
#include "DoorState.h"
#include "KitClock.h"
#include "Link.h"
#include "Machine.h"
#include "Output.h"
#include "Pen.h"
#include "StatusLine.h"
#include "TextHelpers.h"

namespace doorkit {

namespace {

void warnLastMinute() {
    writeText("\a\a");
    // Kept so that text after the warning goes on in the colour it had before.
    uint8_t kept = penAttribute(pen());
    setColor(12);
    writeLine("\r\n* You have less then 1 minute left online!", 1);
    setColor(kept);
}

void ringIdleBells() {
    writeText("\a\a");
    pauseSending(500);
    writeText("\a");
}

}  // namespace

void advanceGuard() { advanceCallerWatch(callerWatch(), clockSeconds()); }

void guardCaller(bool warn, const LinkStatus& link) {
    CallerWatch& w = callerWatch();
    IdleFinding idle = checkIdle(w, warn);
    if (idle == IdleFinding::TimedOut) inactivityTimeout();
    if (idle != IdleFinding::Unwatched) showIdleCount(w.idleSeconds, idle != IdleFinding::Counting);
    if (idle == IdleFinding::RingNow) ringIdleBells();

    TimeFinding time = checkTimeLeft(w, warn);
    if (time == TimeFinding::Up) {
        // Shown here as well, so the status line has the final figure before the exit begins.
        showTimeLeft(w.timeLeft);
        timeLimitExceeded();
    }
    if (time == TimeFinding::WarnNow) warnLastMinute();
    showTimeLeft(w.timeLeft);

    // At baud rate 0 the carrier is not looked at. A handler set in onCarrierLost replaces
    // lostCarrier entirely, its message and exitDoor included.
    if (callerLink().baudRate != 0 && !link.carrier) {
        if (door().onCarrierLost) door().onCarrierLost();
        else lostCarrier();
    }
}

void watchCallerWhileSending() {
    if (!door().initialised) return;
    advanceGuard();
    // At baud rate 0 a default LinkStatus will do, since guardCaller then ignores its carrier.
    guardCaller(false, callerLink().baudRate != 0 ? linkStatus() : LinkStatus{});
}

void lostCarrier() {
    callerLink().online = false;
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
    writeLine(formatHms(callerWatch().timeLeft), 1);
    writeLine("\r\n* Daily time limit has been exceeded!", 1);
    exitDoor();
}

}  // namespace doorkit
