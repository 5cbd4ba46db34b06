/*
 * Ties a screen and its console into one machine, reached through a single global pointer that
 * installMachine sets without taking ownership. endProgram unwinds by exception to runProgram, so
 * destructors run on the way out.
 */
#include "Machine.h"

#include <sys/utsname.h>

#include <cstdio>
#include <stdexcept>

namespace platform {

namespace {
Machine* installed = nullptr;
}

void endProgram(int exitCode) { throw ProgramEnd{exitCode}; }

Machine::Machine() : console_(screen_) {
    // The callback holds this, so the machine must stay at its address.
    screen_.onBell = [this] { bell(); };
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
    // One number is enough: "6" gives "6.0".
    if (std::sscanf(u.release, "%d.%d", &major, &minor) < 1) return "0.00";
    return std::to_string(major) + "." + std::to_string(minor);
}

}  // namespace platform
