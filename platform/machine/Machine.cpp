#include "Machine.h"

#include <sys/utsname.h>

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {
Machine* installed = nullptr;
}

void endProgram(int exitCode) { throw ProgramEnd{exitCode}; }

namespace {
std::vector<std::string> stderrNotes;
}  // namespace

void noteForStderr(std::string line) { stderrNotes.push_back(std::move(line)); }

std::vector<std::string> takeStderrNotes() { return std::exchange(stderrNotes, {}); }

Machine::Machine(int columns) : screen_(columns), console_(screen_) { screen_.setObserver(this); }

// A frame after the last one; and at once for the first two pieces of output after a
// quiet frame, so a line written just before long work without output ("Writting X ..."
// before the file) is seen while that work goes on. Rows about to be lost from the
// screen's store are shown whatever the clock says.
void Machine::screenChanged() {
    uint64_t now = millis();
    bool afterQuiet = !outputSeen_ || now - lastOutputMs_ >= FrameMs;
    outputSeen_ = true;
    lastOutputMs_ = now;
    bool storeFull = screen_.rowsNotTaken() >= Screen::ScrollStore;
    if (afterQuiet || followsQuiet_ || now - lastShownMs_ >= FrameMs || storeFull) {
        followsQuiet_ = afterQuiet;
        showFrame();
        lastShownMs_ = now;
        screen_.scrollsTaken();
    }
}

Machine::~Machine() {
    if (installed == this) installed = nullptr;
}

Machine& machine() {
    if (!installed) throw std::logic_error("no machine installed");
    return *installed;
}

void installMachine(Machine* m) { installed = m; }

int runProgram(const std::function<int()>& body) {
    try {
        return body();
    } catch (const ProgramEnd& end) {
        return end.exitCode;
    }
}

std::string kernelVersion() {
    utsname u{};
    if (uname(&u) != 0) return "0.00";
    // "6.1.0-18-amd64" -> "6.1": the major and minor numbers, as DOS gave them.
    int major = 0, minor = 0;
    if (std::sscanf(u.release, "%d.%d", &major, &minor) < 1) return "0.00";
    return std::to_string(major) + "." + std::to_string(minor);
}

}  // namespace platform
