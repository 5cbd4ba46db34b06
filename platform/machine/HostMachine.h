// The machine on a real Linux terminal: the screen painted by the presenter, keys from
// standard input in raw mode, the system clock, and idle time given back in poll().
#pragma once

#include <string_view>

#include <memory>
#include <optional>

#include "Keyboard.h"
#include "Machine.h"
#include "OutputWriter.h"
#include "Presenter.h"
#include "TermInfo.h"
#include "Terminal.h"

namespace platform {

// How the host terminal looks from the environment: kept apart so it can be tested.
struct HostTerminalInfo {
    bool dumb = false;  // cannot place the cursor
    bool colour = true;
    TerminalSetup setup;
};
// TERM unset, empty, "dumb" or a colourless vt1xx/vt2xx, or NO_COLOR set: monochrome.
// Else 24-bit colour when terminfo gives RGB or Tc, or COLORTERM is "truecolor" or
// "24bit"; the 256-colour set when terminfo gives 256 colours or more; else the 16.
// A palette the command line chose wins over all but a dumb terminal. TERM "linux":
// bright through bold.
HostTerminalInfo describeTerminal(const char* term, const char* colorTerm, const char* noColor,
                                  const TerminfoColours& terminfo = {},
                                  std::optional<ColourDepth> palette = std::nullopt);

// The palette a program's command line chose, for the host machine that runMain makes.
void choosePalette(ColourDepth palette);

class HostMachine : public Machine {
public:
    explicit HostMachine(int columns = Screen::Cols);  // looks at the terminal but changes nothing yet
    ~HostMachine() override;

    void start();   // raw mode and the signal handlers
    void finish();  // the last paint, then the terminal as it was found

    bool keyWaiting() override;
    uint8_t readKey() override;
    void flushKeys() override;
    bool waitForInput(int ms, std::span<const int> fds = {}) override;
    bool waitForKeyPress(int ms) override;
    void delay(int ms) override;
    DateTime now() override;
    uint64_t millis() override;
    void bell() override;
    void present() override;
    int shiftState() override;
    bool inputRedirected() const override { return !inputTty_; }
    bool outputRedirected() const override { return !outputTty_; }
    bool colourDisplay() const override { return colour_; }
    void detachLocalTerminal() override;
    bool keyboardGone() const override { return inputEnded_ || detached_; }
    bool clipsScreen() const override;
    // The program ended because it waited for a key that could never come.
    bool inputRanOut() const { return inputRanOut_; }
    // It waited for a key on a terminal left alone as another session's.
    bool keysOnForeignTerminal() const { return keysOnForeignTerminal_; }

private:
    // Waits up to ms (or less, for a held Esc) for keys or one of fds; returns whether
    // one of fds became ready.
    bool awaitInput(int ms, std::span<const int> fds);
    void readInput();
    // flowing: a frame while output flows, which may be written beside the program's work.
    void send(std::string_view bytes, bool flowing = false);
    void paint(bool beforeWait);
    void showFrame() override { paint(false); }
    bool repaintWanted() const override;
    void lineLeft(int row) override;
    void windowScrolling() override;
    void cellsErasing(int col, int row, int count) override;
    bool painting() const { return !plainText_ && !detached_ && !outputGone_; }

    bool inputTty_, outputTty_, colour_;
    bool plainText_ = false;  // no escape codes: a file, a pipe or a dumb terminal
    bool started_ = false, detached_ = false, outputGone_ = false, inputEnded_ = false;
    bool inputRanOut_ = false;
    bool foreignTerminal_ = false, keysOnForeignTerminal_ = false;
    std::unique_ptr<Presenter> presenter_;  // chosen once, from what the output is
    KeyDecoder keys_;
    RawMode raw_;
    std::unique_ptr<OutputWriter> writer_;  // while started, painting a terminal
};

}  // namespace platform
