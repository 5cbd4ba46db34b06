// The PC's sixteen colours: the VGA palette they show in, and ANSI's order of the eight
// base colours against the PC's.
#pragma once

#include <cstdint>

namespace platform {

struct Rgb {
    uint8_t r, g, b;
};

// PC colour n (blue is 1, the bright ones from 8) in the VGA's default palette.
inline constexpr Rgb VgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// ANSI numbers the eight base colours red first, the PC blue first: red and blue trade
// places, and so do yellow and cyan, the same way in both directions. A bright PC colour
// (8 to 15) gives the number of its base colour.
// The PC colour nearest to c among the first count (8: the colours a background shows
// without the blink bit), for art that gives colours as red, green and blue.
constexpr uint8_t nearestPcColour(Rgb c, int count = 16) {
    int best = 0, bestDistance = 3 * 255 * 255 + 1;
    for (int i = 0; i < count; ++i) {
        int dr = c.r - VgaPalette[i].r, dg = c.g - VgaPalette[i].g, db = c.b - VgaPalette[i].b;
        int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

inline constexpr uint8_t AnsiPcOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t pcColourOfAnsi(int ansi) { return AnsiPcOrder[ansi & 7]; }
constexpr uint8_t ansiColourOfPc(int pc) { return AnsiPcOrder[pc & 7]; }

}  // namespace platform
