// A modem's pace: bytes at a rate of bits a second, ten bits to a byte (a start bit,
// eight data bits, a stop bit), each at its own moment, so that art builds up as it did
// over a line. The moments are counted from the first byte on the machine's steady
// clock, never from the last wake, so the pace does not drift.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The usual rates, 300 to 115200 bits a second.
bool isPaceRate(long bitsPerSecond);
// Them as a usage message names them: "300, 600, ..., 115200".
std::string paceRatesText();
// A rate as a command line gives it: decimal digits naming one of the usual rates.
bool parsePaceRate(std::string_view text, int& bitsPerSecond);

class Pace {
public:
    // Waits at most ms milliseconds for whatever ends the pace (a key); answers whether
    // it came. The wait is where the machine paints what is pending.
    using Wait = std::function<bool(int ms)>;
    using Out = std::function<void(std::string_view)>;

    // 0 bits a second: no pace, everything at once.
    Pace(int bitsPerSecond, Wait wait);

    // Hands text to out a byte at its moment, waiting in between; once the pace has ended,
    // the rest at once. Bytes whose moments fall within one step of the last hand-out go
    // together, so that a fast rate wakes the program no more often than 2400 does.
    void meter(std::string_view text, const Out& out);

    // Well under a frame, and near the 4.2 ms between two bytes at 2400.
    static constexpr uint64_t StepMs = 4;

    bool paced() const { return rate_ != 0 && !ended_; }
    int rate() const { return rate_; }

private:
    // Milliseconds from the first byte to byte n's moment.
    uint64_t momentOf(uint64_t n) const { return n * 10000 / uint64_t(rate_); }
    // How many bytes are due when ms milliseconds have passed since the first.
    uint64_t dueBy(uint64_t ms) const { return ((ms + 1) * uint64_t(rate_) + 9999) / 10000; }

    int rate_;
    Wait wait_;
    bool started_ = false, ended_ = false;
    uint64_t startMs_ = 0;
    uint64_t sent_ = 0;
    uint64_t lastOutAt_ = 0;  // from the first byte
};

}  // namespace platform
