#include "AnsiConsole.h"

namespace platform {

// Placeholder until the driver's sequences are interpreted: every byte a glyph.
void AnsiConsole::write(std::string_view bytes) {
    for (unsigned char c : bytes) write(static_cast<uint8_t>(c));
}
void AnsiConsole::write(uint8_t byte) { screen_.teletype(byte); }
void AnsiConsole::reset() {}

}  // namespace platform
