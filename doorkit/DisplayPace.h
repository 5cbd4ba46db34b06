// A modem's pace for the art a door shows: displayFile hands each byte to the caller and
// the local screen at its moment, as a screen built up over a line of that speed. The
// door's own texts and menus are not paced.
#pragma once

#include <cstdint>
#include <string_view>

#include "Link.h"
#include "Pace.h"

namespace doorkit {

// The rate in bits a second, one of the usual ones (platform::isPaceRate); 0, the default,
// shows art at once.
void paceDisplay(int bitsPerSecond);
int displayPace();

// What ends the pace while a byte waits for its moment: a key from either side, taken so
// that the door's next wait does not find it. The caller's limits and carrier are kept
// meanwhile as a send that waits keeps them, so a hang-up ends the door at once.
bool keyEndsPace(int ms);

// One chunk of a file and its line ends to both sides with the pace: each byte to the
// caller at its moment, each piece the kind's interpreter draws as one (a sequence with
// its parameters, an AVATAR code with its arguments) to the local screen once its last
// byte has gone, so the local screen shows what the caller's does.
void handOffPaced(std::string_view chunk, int16_t lineEnds, EmulationMode kind, platform::Pace& pace);

}  // namespace doorkit
