// One fuzz input as art for a door in the given emulation with a caller on the line:
// written straight through the writer in chunks of the kit's longest text, and shown as a
// file. Whatever the bytes, the cursor stays in the window and the caller receives them
// all, unchanged.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "DoorKit.h"
#include "HeadlessMachine.h"
#include "LinkMemory.h"

namespace artfuzz {

inline void fail(const char* what) {
    std::fprintf(stderr, "art fuzz: %s\n", what);
    std::abort();
}

inline int run(doorkit::EmulationMode emulation, const uint8_t* data, size_t size) {
    using namespace doorkit;
    static platform::HeadlessMachine machine;
    // In the fuzzer's working folder, beside its crash files; one file, rewritten for each input.
    static const std::string file = "art-fuzz.ANS";
    if (size == 0) return 0;
    // The first byte picks the status row (a smaller window) and whether the file is shown.
    uint8_t setup = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    bool asFile = setup & 1;
    uint8_t statusRow = (setup & 2) ? 25 : 0;

    MemoryLink caller;
    machine.run([&] {
        return runDoor([&] {
            initDoor(1, 2400, "Fuzz", "", 3600, emulation, statusRow);
            caller.sent.clear();
            if (asFile) {
                std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
                displayFile(file, emulation);
            } else {
                for (size_t at = 0; at < text.size(); at += 255) {
                    std::string_view chunk = std::string_view(text).substr(at, 255);
                    emulation == EmulationMode::Ansi ? writeAnsiText(chunk, 0) : writeAvatarText(chunk, 0);
                }
                if (caller.sent != text) fail("the caller did not get the bytes unchanged");
            }
            const platform::Screen& s = machine.screen();
            if (s.cursorCol() < s.windowLeft() || s.cursorCol() > s.windowRight() || s.cursorRow() < s.windowTop() ||
                s.cursorRow() > s.windowBottom())
                fail("the cursor left the window");
            return 0;
        });
    });
    return 0;
}

}  // namespace artfuzz
