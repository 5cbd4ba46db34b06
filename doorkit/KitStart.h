// The kit's start-up, before a door program's own routine runs.
#pragma once

namespace doorkit {

// Every field of door() to its start-up value, the environment named, the kit's clock
// started, the colour scheme for the screen, the credits screen while the right Shift key
// is held. runDoor (RunDoor.h) calls it; a program does not.
void startDoorKit();

}  // namespace doorkit
