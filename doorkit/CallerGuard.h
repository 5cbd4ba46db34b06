// The guard over the caller: it moves the watch (CallerWatch.h) on with the kit's clock,
// shows its counts on the status line, gives its warnings, and ends the door when a limit
// is reached or the carrier is gone.
#pragma once

#include "LinkChannel.h"

namespace doorkit {

// The clock moved on to now, into the watch.
void advanceGuard();
// The limits and the carrier, as every pass of getKey checks them (warn: with the bells
// and the last-minute message) and every wait to send. link is what the caller's channel
// last answered; a local door has none to ask. May end the door.
void guardCaller(bool warn, const LinkStatus& link);

// Kept by the door while sendBytes waits for the caller: the clock, the caller's limits
// and the carrier, so that a caller who stops reading cannot hold the door for ever. May
// end the program.
void watchCallerWhileSending();

// The end handlers.
[[noreturn]] void inactivityTimeout();
[[noreturn]] void timeLimitExceeded();
// The default carrier-lost handler: a word on the local screen, then the orderly end.
[[noreturn]] void lostCarrier();

}  // namespace doorkit
