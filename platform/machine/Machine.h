// The stand-in PC as the programs see it: one screen, the keyboard, the clock and
// delays, and the ANSI console device. A host machine paints the screen on the real
// terminal; a headless machine runs the same programs under a test's control.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "AnsiConsole.h"
#include "Screen.h"

namespace platform {

struct DateTime {
    int year = 1980, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// Thrown to end the running program with an exit code; the program's entry wrapper
// (runMain on the host, runHeadless in tests) catches it. Only the fixed exits use it.
struct ProgramEnd {
    int exitCode;
};
[[noreturn]] void endProgram(int exitCode);

// A line for standard error, written by runMain once the terminal is as it was found, so
// that it never lands inside the painted screen.
void noteForStderr(std::string line);
// The lines noted so far, taken out in order.
std::vector<std::string> takeStderrNotes();

// The machine observes its screen: it sounds the bell and keeps the one paint policy.
// While output flows, what is marked changed is shown at least once a frame; what is
// written and not yet shown is shown before every wait and before work that may take long
// without writing (showPending), so a line stays unseen neither while the program waits
// nor while it works.
class Machine : private ScreenObserver {
public:
    explicit Machine(int columns = Screen::Cols);  // the screen's width, 80 but for wide art
    virtual ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Screen& screen() { return screen_; }
    // The console device ("CON", TYPE output): bytes through the DOS ANSI driver's rules.
    AnsiConsole& console() { return console_; }

    // Keyboard, as the BIOS gave it: a key without a character reads as 0, then its
    // second code at the next read.
    virtual bool keyWaiting() = 0;
    virtual uint8_t readKey() = 0;  // waits; paints first
    virtual void flushKeys() = 0;   // empties the keyboard buffer
    // Waits at most ms milliseconds for a key or for one of fds to become readable
    // (POLLIN or POLLHUP); paints first. Never spins. Returns whether a key waits.
    virtual bool waitForInput(int ms, std::span<const int> fds = {}) = 0;

    // Waits at most ms milliseconds for a key press without taking the key: it stays for
    // whoever reads next, in the program or after it. Paints first.
    virtual bool waitForKeyPress(int ms) { return waitForInput(ms); }

    virtual void delay(int ms) = 0;  // paints first
    virtual DateTime now() = 0;      // local date and time
    virtual uint64_t millis() = 0;   // monotonic milliseconds
    virtual void bell() = 0;
    virtual void present() = 0;  // paints the screen where there is somewhere to paint it
    // The paint before a wait, or before long work: only when something is not shown yet
    // (changed cells, the cursor moved or shown, a host that must paint again), so that a
    // wait that comes often costs nothing when nothing is new. Every wait calls it: the
    // machine's own and the door kit's.
    void showPending();
    // A wait between the bytes of a paced stream (a modem's pace): what is pending is
    // painted only when a frame would come due before the wait ends. Until then the frame
    // clock shows it with a following byte, within a frame of its moment, and the host is
    // not painted once a byte. Otherwise waitForInput.
    bool waitInFlow(int ms, std::span<const int> fds = {});

    // Shift state where the platform can tell it: bit 0 right Shift, bit 1 left Shift;
    // -1 when it cannot.
    virtual int shiftState() { return -1; }
    virtual bool inputRedirected() const = 0;
    virtual bool outputRedirected() const = 0;
    // A terminal without colour counts as the monochrome adapter.
    virtual bool colourDisplay() const { return true; }
    // The caller is on our own standard input and output (a door run on a pty): from now
    // on the screen is kept in memory only and the local keyboard gives nothing.
    virtual void detachLocalTerminal() {}
    // No key will ever come from the local keyboard: its input has ended, or it belongs
    // to no terminal of ours. readKey then says so and ends the program.
    virtual bool keyboardGone() const { return false; }
    // The host shows only the screen's left part: a terminal narrower than the screen.
    virtual bool clipsScreen() const { return false; }

    // A frame: the screen is shown at least this often while output flows.
    static constexpr uint64_t FrameMs = 33;

protected:
    // Shows the screen while output flows (not before a wait). The host paints it; a test
    // machine counts it.
    virtual void showFrame() = 0;
    // The screen was shown now, by a frame or before a wait (where the host cursor is
    // placed, as a frame need not).
    void shown(bool beforeWait);
    // The host must paint again whatever the screen says (it was resized, say).
    virtual bool repaintWanted() const { return false; }
    // The cursor leaves row by a line feed: for a host that shows text line by line.
    void lineLeft(int) override {}

    Screen screen_;
    AnsiConsole console_;

private:
    void screenChanged() final;
    void rowScrolledOff(const Cell*) final {}
    void bellRung() final { bell(); }

    uint64_t lastShownMs_ = 0;
    bool everShown_ = false;
    bool holdPaint_ = false;  // within waitInFlow, while no frame comes due
    // What the last paint before a wait showed.
    bool waitShown_ = false;
    uint64_t waitChanges_ = 0;
    int waitCursorCol_ = 0, waitCursorRow_ = 0;
    bool waitCursorVisible_ = false;
};

// The machine the running program uses. Exactly one is installed at a time.
Machine& machine();
void installMachine(Machine* m);

// Before file work that may take long without a word to the screen (a file opened to be
// read or written whole, a command run): the installed machine shows what is pending,
// so "Writting NAME ... " is seen while NAME is written. Nothing when none is installed.
void beforeLongWork();

// Runs a program's main routine on the installed machine and returns its exit code,
// whether it returned or ended through endProgram.
int runProgram(const std::function<int()>& body);

// Host entry point: makes the host machine (terminal, keyboard, signals) with a screen of
// columns, runs body, paints the last screen, restores the terminal and returns the exit code.
int runMain(const std::function<int()>& body, int columns = Screen::Cols);

// Kernel version text for "DOS v...", e.g. "6.1".
std::string kernelVersion();

}  // namespace platform
