// The kit's clock: seconds as the door counts them, which a wall clock stepping never moves.
#pragma once

#include <cstdint>

#include "Machine.h"

namespace doorkit {

// The date and time as a count of seconds, every year 365 days long; wraps in 32 bits.
uint32_t clockSecondsAt(const platform::DateTime& t);
// Starts the clock at the machine's date and time; answers that first reading. startDoorKit
// calls it.
uint32_t startKitClock();
// The kit's clock: that count at start-up, moved on by the machine's steady clock, so
// that a wall clock stepping (a leap day, a change of summer time, a set clock) never
// charges or gives the caller time.
uint32_t clockSeconds();
// Milliseconds until clockSeconds() moves on: nothing the status line shows changes sooner.
int msUntilNextSecond();

}  // namespace doorkit
