// Text and colour to the local screen and the caller together.
#pragma once

#include <cstdint>
#include <string_view>

namespace doorkit {

// Output to the local screen and the caller together.
void writeText(std::string_view text);
void writeLine(std::string_view text, int16_t lineEnds);
void writeRemoteLine(std::string_view text, int16_t lineEnds);
void setColor(uint8_t attribute);
void setForeground(uint8_t colour);
void setBackground(uint8_t colour);
void clearScreen();
// Moves the local cursor count cells in direction L, R, U or D (either case).
void moveCursor(uint8_t count, char direction);

}  // namespace doorkit
