#include "Pace.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

#include "Machine.h"

namespace platform {

namespace {

// The serial ports' rates and the modems' own between them.
constexpr int Rates[] = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 33600, 38400, 57600, 115200};

}  // namespace

bool isPaceRate(long bitsPerSecond) { return std::find(std::begin(Rates), std::end(Rates), bitsPerSecond) != std::end(Rates); }

std::string paceRatesText() {
    std::string text;
    for (int rate : Rates) text += (text.empty() ? "" : ", ") + std::to_string(rate);
    return text;
}

bool parsePaceRate(std::string_view text, int& bitsPerSecond) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    long rate = 0;
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), rate);
    if (err != std::errc() || end != text.data() + text.size() || !isPaceRate(rate)) return false;
    bitsPerSecond = int(rate);
    return true;
}

Pace::Pace(int bitsPerSecond, Wait wait) : rate_(bitsPerSecond), wait_(std::move(wait)) {}

void Pace::meter(std::string_view text, const Out& out) {
    Machine& m = machine();
    while (!text.empty()) {
        if (!paced()) {
            out(text);
            return;
        }
        uint64_t now = m.millis();
        if (!started_) {
            started_ = true;
            startMs_ = now;
        }
        uint64_t at = now - startMs_;
        uint64_t next = momentOf(sent_);
        // After a stall (a busy machine, a stopped job) the pace goes on from here: at most
        // a frame's worth of bytes is made up at once, never the whole stall's.
        if (at > next + Machine::FrameMs) {
            uint64_t shift = at - next - Machine::FrameMs;
            startMs_ += shift;
            lastOutAt_ = lastOutAt_ > shift ? lastOutAt_ - shift : 0;
            at = next + Machine::FrameMs;
        }
        uint64_t due = dueBy(at);
        bool stepped = sent_ == 0 || at >= lastOutAt_ + StepMs;
        if (due > sent_ && stepped) {
            size_t n = size_t(std::min<uint64_t>(due - sent_, text.size()));
            out(text.substr(0, n));
            text.remove_prefix(n);
            sent_ += n;
            lastOutAt_ = at;
            continue;
        }
        uint64_t wake = std::max(next, lastOutAt_ + StepMs);
        ended_ = wait_(int(wake - at));
    }
}

}  // namespace platform
