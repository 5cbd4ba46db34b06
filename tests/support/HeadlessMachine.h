// The machine for tests: keys come from a script, the clock moves only when the program
// waits, and the screen is read as golden dumps.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Machine.h"
#include "RowText.h"

namespace platform {

// Thrown when a program waits for a key the script does not hold, so that a test fails
// instead of hanging.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("the key script ran out while the program waited") {}
};

class HeadlessMachine : public Machine {
public:
    explicit HeadlessMachine(int columns = Screen::Cols);  // installs itself
    ~HeadlessMachine() override;

    // Script: key bytes, keys without a character (0 then scan code), and pauses: keys
    // after a pause become available only once the clock has moved on by its length.
    void type(std::string_view bytes);
    void pressScan(uint8_t scanCode);
    void pause(int ms);
    size_t keysLeft() const;

    // Clock under the test's control; starts at 2026-12-31 12:00:00.
    void setNow(const DateTime& dt);
    void advance(int ms);
    // Virtual time a program may wait without a key before the script counts as spent.
    int64_t idleLimitMs = 48LL * 3600 * 1000;

    int bells() const { return bells_; }
    std::vector<uint64_t> bellTimes;  // millis() of each bell
    int presents() const { return presents_; }  // paints before a wait or long work, of something new
    int frames() const { return frames_; }      // paints while output flows
    // With recordFrames, the text each frame showed (the last one's).
    bool recordFrames = false;
    const std::string& lastFrame() const { return lastFrame_; }
    bool inputIsRedirected = false;
    bool outputIsRedirected = false;
    bool colour = true;
    int shift = 0;

    // Runs body as the program's main routine; returns its exit code.
    int run(const std::function<int()>& body) { return runProgram(body); }

    bool keyWaiting() override;
    uint8_t readKey() override;
    void flushKeys() override;
    bool waitForInput(int ms, std::span<const int> fds = {}) override;
    void delay(int ms) override;
    DateTime now() override;
    uint64_t millis() override { return static_cast<uint64_t>(nowMs_); }
    void bell() override;
    void present() override {
        ++presents_;
        shown(true);
    }
    void showFrame() override {
        ++frames_;
        if (recordFrames) lastFrame_ = platform::dumpText(screen_);
    }
    int shiftState() override { return shift; }
    bool inputRedirected() const override { return inputIsRedirected; }
    bool outputRedirected() const override { return outputIsRedirected; }
    bool colourDisplay() const override { return colour; }

private:
    struct Step {
        bool isPause;
        int value;  // key byte, or pause length in ms
    };
    void releasePauses();
    std::deque<Step> script_;
    int64_t pausedUntil_ = -1;  // keys are held back until this time
    int64_t nowMs_ = 0;
    int64_t idleSince_ = 0;
    int64_t epochOffsetMs_ = 0;  // wall clock (UTC, no zone) minus nowMs_
    int bells_ = 0;
    int presents_ = 0;
    int frames_ = 0;
    std::string lastFrame_;
};

}  // namespace platform
