// The host keyboard: the terminal in raw mode, and the decoder that turns its bytes
// into the PC's key codes (a key without a character is 0 then its scan code).
#pragma once

#include <termios.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// PC scan codes of the keys without a character.
namespace scan {
constexpr uint8_t ShiftTab = 15, F1 = 59, F10 = 68, Home = 71, Up = 72, PgUp = 73, Left = 75,
                  Right = 77, End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83, F11 = 133,
                  F12 = 134;
}

// Decodes the input of xterm, vt220, rxvt and the Linux console. Fed with bytes and the
// time they arrived; an Esc that no sequence follows within the timeout is the Esc key.
class KeyDecoder {
public:
    explicit KeyDecoder(int escTimeoutMs = 30, bool lineFeedIsEnter = false)
        : timeoutMs_(escTimeoutMs), lineFeedIsEnter_(lineFeedIsEnter) {}

    void feed(std::string_view bytes, uint64_t nowMs);
    // Resolves held bytes (a lone Esc, a cut sequence) once the timeout has passed.
    void expire(uint64_t nowMs);
    // Milliseconds until held bytes expire; -1 when nothing is held.
    int msUntilExpiry(uint64_t nowMs) const;

    // Called for a typed character that has no CP437 form: it is refused, not typed.
    std::function<void()> onRefused;

    bool keyWaiting() const { return !keys_.empty(); }
    uint8_t nextKey();  // 0 when none waits
    void clear();

private:
    enum class Step { Done, NeedMore };
    Step decodeOne(bool timedOut);
    size_t csi(size_t start, bool timedOut, bool& needMore);
    size_t ss3(size_t start, bool timedOut, bool& needMore);
    size_t utf8(bool timedOut, bool& needMore);
    void key(uint8_t code) { keys_.push_back(code); }
    void scanKey(uint8_t code) {
        keys_.push_back(0);
        keys_.push_back(code);
    }
    void character(char32_t cp);

    int timeoutMs_;
    bool lineFeedIsEnter_;
    bool lastWasCr_ = false;  // a CR LF from a pipe is one Enter
    std::string held_;
    uint64_t heldSince_ = 0;
    std::deque<uint8_t> keys_;
};

// Standard input in raw mode: no echo, no line editing, no signals from Ctrl+C or Ctrl+Z
// (they reach the program as keys 3 and 26), no flow control, CR not turned into LF.
// Output processing is left alone.
class RawMode {
public:
    // Puts fd in raw mode when it is a terminal; returns whether it did.
    bool enter(int fd);
    void leave();   // back to the saved settings; safe in a signal handler
    void reenter(); // after a stop and continue; safe in a signal handler
    bool active() const { return active_; }
    const termios& saved() const { return saved_; }

private:
    int fd_ = -1;
    bool active_ = false;
    termios saved_{};
    termios raw_{};
};

}  // namespace platform
