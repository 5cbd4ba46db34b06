#include "Machine.h"

#include <sys/utsname.h>

#include <algorithm>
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

// While output flows: a frame once the last one is a frame old, so the first output
// after a quiet spell shows at once. Rows about to be lost from the screen's store are
// shown whatever the clock says.
void Machine::screenChanged() {
    uint64_t now = millis();
    bool storeFull = screen_.rowsNotTaken() >= Screen::ScrollStore;
    if (!everShown_ || now - lastShownMs_ >= FrameMs || storeFull) {
        showFrame();
        lastShownMs_ = now;
        everShown_ = true;
        screen_.scrollsTaken();
    }
}

void Machine::shown(bool beforeWait) {
    lastShownMs_ = millis();
    everShown_ = true;
    if (!beforeWait) return;
    waitShown_ = true;
    waitChanges_ = screen_.changes();
    waitCursorCol_ = screen_.cursorCol();
    waitCursorRow_ = screen_.cursorRow();
    waitCursorVisible_ = screen_.cursorVisible;
}

// A frame while output flowed leaves the host's cursor where the last cell went; only a
// paint before a wait puts it where the program's is, so a frame does not count here.
void Machine::showPending() {
    if (holdPaint_) return;
    bool pending = !waitShown_ || screen_.changes() != waitChanges_ || screen_.cursorCol() != waitCursorCol_ ||
                   screen_.cursorRow() != waitCursorRow_ || screen_.cursorVisible != waitCursorVisible_;
    if (pending || repaintWanted()) present();
}

bool Machine::waitInFlow(int ms, std::span<const int> fds) {
    holdPaint_ = everShown_ && millis() + uint64_t(std::max(ms, 0)) < lastShownMs_ + FrameMs;
    bool key = waitForInput(ms, fds);
    holdPaint_ = false;
    return key;
}

Machine::~Machine() {
    if (installed == this) installed = nullptr;
}

Machine& machine() {
    if (!installed) throw std::logic_error("no machine installed");
    return *installed;
}

void installMachine(Machine* m) { installed = m; }

void beforeLongWork() {
    if (installed) installed->showPending();
}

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
