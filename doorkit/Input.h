// Keys from both sides, while the guard over the caller (CallerGuard.h) keeps its watch.
#pragma once

#include <cstdint>

namespace doorkit {

uint8_t getKey();
bool charReady();
bool remoteCharReady();
void giveTimeSlice();

}  // namespace doorkit
