// A caller's session: opening the door, the readiness check, the orderly end.
#pragma once

#include <cstdint>
#include <string_view>

#include "DoorState.h"
#include "Link.h"

namespace doorkit {

// Opening, the readiness check every writing or reading operation begins with, and the
// orderly end (never returns).
void initDoor(int32_t comPort, int32_t baudRate, std::string_view userName, std::string_view userAltName,
              int32_t timeLimit, EmulationMode emulation, uint8_t statusRow);
bool checkReady();
[[noreturn]] void exitDoor();

}  // namespace doorkit
