// Art and art files: the caller gets the bytes, the local screen the kit's own drawing.
#pragma once

#include <cstdint>
#include <string_view>

#include "Link.h"

namespace doorkit {

// Art: the text goes to the caller unchanged and is drawn locally by the kit's own
// interpreter. Each refuses (WrongEmulation) outside its emulation.
void writeAnsiText(std::string_view text, int16_t lineEnds);
void writeAvatarText(std::string_view text, int16_t lineEnds);
// A file in chunks of at most 255 characters, none cut inside a sequence where a long
// line has to be cut; FileNotOpened when it cannot be opened. Stops when the caller is
// gone. The text ends at the first Ctrl-Z (AVATAR art: at its SAUCE trailer); converted
// art (no CR in the text) has each LF as a line end, and the caller gets CR LF for it.
// showFile shows it in the door's emulation.
void displayFile(std::string_view fileName, EmulationMode kind);
void showFile(std::string_view fileName);

}  // namespace doorkit
