#include "Keyboard.h"

#include <unistd.h>

#include "Cp437.h"

namespace platform {

namespace {

constexpr uint8_t Esc = 0x1b;
constexpr uint8_t EightBitCsi = 0x9b;  // 8-bit CSI and SS3 of a vt220 in 8-bit mode: never
constexpr uint8_t EightBitSs3 = 0x8f;  // UTF-8 lead bytes, so they cannot be confused

// Alt+letter and Alt+digit give 0 then these codes on the PC.
constexpr uint8_t altLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// "CSI n ~" keys (vt220, xterm, rxvt, Linux console), by n.
uint8_t tildeKey(int n) {
    switch (n) {
    case 1: case 7: return scan::Home;  // vt220 Find, rxvt Home
    case 2: return scan::Ins;
    case 3: return scan::Del;
    case 4: case 8: return scan::End;  // vt220 Select, rxvt End
    case 5: return scan::PgUp;
    case 6: return scan::PgDn;
    case 11: case 12: case 13: case 14: case 15: return static_cast<uint8_t>(scan::F1 + n - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<uint8_t>(scan::F1 + 5 + n - 17);
    case 23: return scan::F11;
    case 24: return scan::F12;
    default: return 0;
    }
}

// Final letters shared by CSI and SS3: cursor keys, Home/End and F1-F4. Lower-case
// arrows are rxvt's shifted (CSI) and control (SS3) arrows.
uint8_t letterKey(uint8_t f) {
    switch (f) {
    case 'A': case 'a': return scan::Up;
    case 'B': case 'b': return scan::Down;
    case 'C': case 'c': return scan::Right;
    case 'D': case 'd': return scan::Left;
    case 'H': return scan::Home;
    case 'F': return scan::End;
    case 'P': case 'Q': case 'R': case 'S': return static_cast<uint8_t>(scan::F1 + f - 'P');
    default: return 0;
    }
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, uint64_t nowMs) {
    if (!held_.empty() && nowMs >= heldSince_ + static_cast<uint64_t>(timeoutMs_)) expire(nowMs);
    for (char c : bytes) {
        if (held_.empty()) heldSince_ = nowMs;
        held_.push_back(c);
        while (!held_.empty() && decodeOne(false) == Step::Done) {
        }
    }
}

void KeyDecoder::expire(uint64_t nowMs) {
    if (held_.empty() || nowMs < heldSince_ + static_cast<uint64_t>(timeoutMs_)) return;
    while (!held_.empty()) decodeOne(true);
}

int KeyDecoder::msUntilExpiry(uint64_t nowMs) const {
    if (held_.empty()) return -1;
    uint64_t due = heldSince_ + static_cast<uint64_t>(timeoutMs_);
    return nowMs >= due ? 0 : static_cast<int>(due - nowMs);
}

uint8_t KeyDecoder::nextKey() {
    if (keys_.empty()) return 0;
    uint8_t k = keys_.front();
    keys_.pop_front();
    return k;
}

void KeyDecoder::clear() {
    keys_.clear();
    held_.clear();
}

void KeyDecoder::character(char32_t cp) {
    int code = unicodeToCp437(cp);
    if (code >= 0)
        key(static_cast<uint8_t>(code));
    else if (onRefused)
        onRefused();
}

// Decodes the key at the head of held_ and removes its bytes. When timedOut, nothing
// more will come, so it always makes progress.
KeyDecoder::Step KeyDecoder::decodeOne(bool timedOut) {
    auto b = static_cast<uint8_t>(held_[0]);
    size_t used = 1;
    bool needMore = false;
    bool wasCr = lastWasCr_;
    lastWasCr_ = false;

    if (b == Esc) {
        if (held_.size() == 1) {
            if (!timedOut) return Step::NeedMore;
            key(Esc);
        } else {
            auto c = static_cast<uint8_t>(held_[1]);
            if (c == '[' && !(timedOut && held_.size() == 2)) {
                used = csi(2, timedOut, needMore);
            } else if (c == 'O' && !(timedOut && held_.size() == 2)) {
                used = ss3(2, timedOut, needMore);
            } else if (c >= 'a' && c <= 'z') {
                scanKey(altLetter[c - 'a']);
                used = 2;
            } else if (c >= 'A' && c <= 'Z') {
                scanKey(altLetter[c - 'A']);
                used = 2;
            } else if (c >= '1' && c <= '9') {
                scanKey(static_cast<uint8_t>(120 + c - '1'));
                used = 2;
            } else if (c == '0') {
                scanKey(129);
                used = 2;
            } else {
                key(Esc);  // Esc, then whatever follows on its own
            }
        }
    } else if (b == EightBitCsi) {
        used = csi(1, timedOut, needMore);
    } else if (b == EightBitSs3) {
        used = ss3(1, timedOut, needMore);
    } else if (b >= 0x80) {
        used = utf8(timedOut, needMore);
    } else if (b == 0x7f) {
        key(8);  // the Backspace key of most terminals
    } else if (b == 0) {
        scanKey(3);  // Ctrl+@, as the PC gave it
    } else if (b == '\n' && lineFeedIsEnter_) {
        if (!wasCr) key(13);
    } else {
        key(b);
        lastWasCr_ = b == '\r';
    }

    if (needMore) {
        lastWasCr_ = wasCr;
        return Step::NeedMore;
    }
    held_.erase(0, used);
    return Step::Done;
}

// CSI parameters, intermediates and final; returns the bytes used. Sequences that are
// not keys (focus, mouse, replies) are dropped whole.
size_t KeyDecoder::csi(size_t start, bool timedOut, bool& needMore) {
    size_t i = start;
    if (i < held_.size() && held_[i] == '[') {
        // Linux console F1-F5: ESC [ [ A-E
        if (i + 1 >= held_.size()) {
            needMore = !timedOut;
            return held_.size();
        }
        auto f = static_cast<uint8_t>(held_[i + 1]);
        if (f >= 'A' && f <= 'E') scanKey(static_cast<uint8_t>(scan::F1 + f - 'A'));
        return i + 2;
    }
    int first = -1;  // the first parameter; modifiers after ';' do not change the key
    for (; i < held_.size() && held_[i] >= '0' && held_[i] <= '9'; ++i) {
        if (first < 1000) first = (first < 0 ? 0 : first) * 10 + (held_[i] - '0');
    }
    while (i < held_.size() && held_[i] >= 0x30 && held_[i] <= 0x3f) ++i;
    while (i < held_.size() && held_[i] >= 0x20 && held_[i] <= 0x2f && held_[i] != '$') ++i;
    if (i >= held_.size()) {
        needMore = !timedOut;
        return held_.size();
    }
    auto f = static_cast<uint8_t>(held_[i]);
    if (f == '~' || f == '^' || f == '@' || f == '$') {
        // rxvt marks Shift, Ctrl and both with $, ^ and @ in place of ~
        if (uint8_t k = tildeKey(first)) scanKey(k);
        return i + 1;
    }
    if (f < 0x40 || f > 0x7e) return i;  // broken off: the stray byte is read on its own
    if (f == 'Z') {
        scanKey(scan::ShiftTab);
    } else if (i == start || (first == 1 && f >= 'A' && f <= 'Z')) {
        // A key with modifiers reads "1;m" first; other parameters make it a reply
        // (a cursor report "row;colR" is not F3).
        if (uint8_t k = letterKey(f)) scanKey(k);
    }
    return i + 1;
}

// SS3 keys: application cursor keys, F1-F4, the keypad in application mode.
size_t KeyDecoder::ss3(size_t start, bool timedOut, bool& needMore) {
    size_t i = start;
    while (i < held_.size() && ((held_[i] >= '0' && held_[i] <= '9') || held_[i] == ';')) ++i;
    if (i >= held_.size()) {
        needMore = !timedOut;
        return held_.size();
    }
    auto f = static_cast<uint8_t>(held_[i]);
    if (uint8_t k = letterKey(f)) {
        scanKey(k);
    } else if (f == 'M') {
        key(13);
    } else if (f >= 'p' && f <= 'y') {
        key(static_cast<uint8_t>('0' + f - 'p'));
    } else {
        static constexpr std::string_view keypad = "j*k+l,m-n.o/X=";
        size_t at = keypad.find(static_cast<char>(f));
        if (at != std::string_view::npos && at % 2 == 0) key(static_cast<uint8_t>(keypad[at + 1]));
    }
    return i + 1;
}

// One UTF-8 character. A byte that cannot begin or continue one is read as Latin-1, so a
// terminal in an 8-bit locale still types its accented letters.
size_t KeyDecoder::utf8(bool timedOut, bool& needMore) {
    char32_t cp = 0;
    size_t len = 0;
    switch (decodeUtf8(held_, cp, len)) {
    case Utf8::Whole:
        character(cp);
        return len;
    case Utf8::Partial:
        if (!timedOut) {
            needMore = true;
            return held_.size();
        }
        break;
    case Utf8::Invalid:
        break;
    }
    character(static_cast<uint8_t>(held_[0]));
    return 1;
}

bool RawMode::enter(int fd) {
    if (active_) return true;
    if (!isatty(fd) || tcgetattr(fd, &saved_) != 0) return false;
    // Found without line editing and echo, the terminal holds another program's raw mode
    // (one that overlapped us, or died): leave it usable rather than restore that.
    if ((saved_.c_lflag & (ICANON | ECHO)) == 0) {
        saved_.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
        saved_.c_iflag |= ICRNL | BRKINT;
        saved_.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR);
        saved_.c_oflag |= OPOST | ONLCR;
    }
    raw_ = saved_;
    raw_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    raw_.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &raw_) != 0) return false;
    fd_ = fd;
    active_ = true;
    return true;
}

void RawMode::leave() {
    if (!active_) return;
    tcsetattr(fd_, TCSADRAIN, &saved_);
    active_ = false;
}

void RawMode::reenter() {
    if (fd_ < 0 || active_) return;
    if (tcsetattr(fd_, TCSANOW, &raw_) == 0) active_ = true;
}

}  // namespace platform
