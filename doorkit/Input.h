// Keys from both sides, and the caller's time limit, inactivity and carrier watched.
#pragma once

#include <cstdint>
#include <string>

namespace doorkit {

// Input and the caller's timers.
uint8_t getKey();
bool charReady();
bool remoteCharReady();
void giveTimeSlice();
std::string formatHms(int32_t seconds);
[[noreturn]] void inactivityTimeout();
[[noreturn]] void timeLimitExceeded();

// The default carrier-lost handler: a word on the local screen, then the orderly end.
[[noreturn]] void lostCarrier();

// Kept by the door while sendBytes waits for the caller: the clock, the caller's limits
// and the carrier, so that a caller who stops reading cannot hold the door for ever. May
// end the program.
void watchCallerWhileSending();

}  // namespace doorkit
