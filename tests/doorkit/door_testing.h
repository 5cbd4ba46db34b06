// Runs door programs on the headless machine, with the fake channel fresh for each run.
#pragma once

#include <functional>
#include <string>

#include "DoorKit.h"
#include "HeadlessMachine.h"
#include "fake_channel.h"

namespace doorkit::testing {

// The program's main routine, run from the kit's entry; answers the exit code.
inline int runDoorProgram(platform::HeadlessMachine& m, const std::function<void()>& body) {
    resetFakeChannel();
    return m.run([&] {
        return runDoor([&] {
            body();
            return 0;
        });
    });
}

// Attributes of columns first..last of a row, as "1B 1B 1E ...".
inline std::string attributesOf(const platform::Screen& s, int row, int first, int last) {
    std::string out;
    static const char hex[] = "0123456789ABCDEF";
    for (int c = first; c <= last; ++c) {
        uint8_t a = s.cell(c, row).attr;
        if (!out.empty()) out += ' ';
        out += hex[a >> 4];
        out += hex[a & 15];
    }
    return out;
}

// Characters of columns first..last of a row, untrimmed.
inline std::string cellsOf(const platform::Screen& s, int row, int first, int last) {
    std::string out;
    for (int c = first; c <= last; ++c) out += char(s.cell(c, row).ch);
    return out;
}

}  // namespace doorkit::testing
