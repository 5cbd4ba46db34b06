// Art: the caller gets the bytes, the local screen the kit's own drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Link.h"

namespace doorkit {

// Art: the text goes to the caller unchanged and is drawn locally by the kit's own
// interpreter. Each refuses (WrongEmulation) outside its emulation.
void writeAnsiText(std::string_view text, int16_t lineEnds);
void writeAvatarText(std::string_view text, int16_t lineEnds);
// How many bytes from text[at] the kind's interpreter draws as one: a sequence up to its
// final letter, an AVATAR code with its arguments, else one character. A piece the text
// ends inside runs to the text's end, as the interpreter draws it then.
std::size_t artPieceLength(std::string_view text, std::size_t at, EmulationMode kind);

}  // namespace doorkit
