// Runs door programs on the headless machine, with a fresh in-memory caller for each run.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DoorKit.h"
#include "HeadlessMachine.h"
#include "LinkMemory.h"
#include "bytes_testing.h"

namespace doorkit::testing {

namespace detail {
inline std::unique_ptr<MemoryLink>& callerSlot() {
    static std::unique_ptr<MemoryLink> link;
    return link;
}
}  // namespace detail

// The caller's channel of the current (or last) run; it stays for checks after the run.
inline MemoryLink& fakeChannel() {
    auto& link = detail::callerSlot();
    if (!link) link = std::make_unique<MemoryLink>();
    return *link;
}

inline void resetFakeChannel() {
    auto& link = detail::callerSlot();
    link.reset();
    link = std::make_unique<MemoryLink>();
}

namespace detail {
inline int runDoorBody(platform::HeadlessMachine& m, const std::function<void()>& body, bool expectEnd,
                       const char* file, int line) {
    resetFakeChannel();
    bool ranThrough = false;
    int code = m.run([&] {
        return runDoor([&] {
            body();
            ranThrough = true;
            return 0;
        });
    });
    if (!expectEnd && !ranThrough)
        ADD_FAILURE_AT(file, line)
            << "the door ended (exit code " << code << ") before the test's body ran through";
    if (expectEnd && ranThrough)
        ADD_FAILURE_AT(file, line) << "the door was to end inside the body, but the body ran through";
    return code;
}
}  // namespace detail

// The program's main routine, run from the kit's entry; answers the exit code. The test
// fails when the door ends (exitDoor, an end handler) before the body has run through.
// The caller's place comes from builtins: clang 14 lacks std::source_location on libstdc++.
inline int runDoorProgram(platform::HeadlessMachine& m, const std::function<void()>& body,
                          const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return detail::runDoorBody(m, body, false, file, line);
}

// For a body that must end the door (exitDoor, an end handler): the test fails when it
// runs through instead. Answers the exit code.
inline int runDoorToEnd(platform::HeadlessMachine& m, const std::function<void()>& body,
                        const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return detail::runDoorBody(m, body, true, file, line);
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

// A whole screen's golden dump (as Screen::dumpText gives it) with text on the rows named
// and every other row blank, so that a check of a few rows also sees text where none belongs.
inline std::string dumpWith(std::initializer_list<std::pair<int, std::string>> rows) {
    std::vector<std::string> lines(25);
    for (const auto& [row, text] : rows) lines.at(size_t(row - 1)) = text;
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

}  // namespace doorkit::testing
