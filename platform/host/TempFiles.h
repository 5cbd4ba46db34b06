// Temporary files that must not outlive the program: a file registered here is removed
// when an ending signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE) ends the program, and
// at the end of runMain if the program left it registered.
#pragma once

#include <csignal>
#include <string_view>

namespace platform {

// Registers path (made absolute now, so a later change of directory does not matter);
// returns a slot for forgetTempFile, or -1 when the table is full or the path too long.
int registerTempFile(std::string_view path);
// The file was renamed into place or removed by the program: no longer ours to remove.
void forgetTempFile(int slot);
// Removes every registered file. Async-signal-safe: unlink() only, no allocation.
void removeTempFiles();

// For a program that runs without a machine (which installs its own handlers): the
// ending signals remove the registered files and run the hook, then end the program as
// the signal would have.
void removeTempFilesAtEndingSignals();

// A program's own clean-up at an ending signal, for files it may remove only while some
// condition holds. Runs once the terminal is restored and the registered files are gone,
// so it may also write a last word to stderr; it must be async-signal-safe. nullptr: none.
void setEndingSignalHook(void (*hook)());
void runEndingSignalHook();

// Ending signals wait while this lives: for a file made and noted as the program's own in
// one step, so that none is left behind unnoted.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t before_;
};

}  // namespace platform
