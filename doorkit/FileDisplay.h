// Art files on both screens: read in chunks, handed to the caller and to the kit's own
// interpreters (TextDisplay.h), or at a modem's pace (DisplayPace.h).
#pragma once

#include <string_view>

#include "Link.h"

namespace doorkit {

// A file in chunks of at most 255 characters, none cut inside a sequence where a long
// line has to be cut; FileNotOpened when it cannot be opened. Stops when the caller is
// gone. The text ends at the first Ctrl-Z (AVATAR art: at its SAUCE trailer); converted
// art (no CR in the text) has each LF as a line end, and the caller gets CR LF for it.
// showFile shows it in the door's emulation.
// With a pace set (DisplayPace.h) each byte goes at its moment.
void displayFile(std::string_view fileName, EmulationMode kind);
void showFile(std::string_view fileName);

}  // namespace doorkit
