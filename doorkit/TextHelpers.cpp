/*
 * Builds short texts and reads numbers back, with no state between calls. Repeating and padding
 * share one cut to the length limit, and the clock text is joined from two-digit groups. Reading a
 * number is a single pass that gives up with 0.
 */
#include "TextHelpers.h"

#include <limits>

namespace doorkit {

namespace {

constexpr std::size_t MaxText = 255;

std::string cut(std::string text) {
    if (text.size() > MaxText) text.resize(MaxText);
    return text;
}

}  // namespace

std::string repeatText(std::string_view text, int16_t count) {
    std::string out;
    // A count of zero or less gives an empty text; the last copy may overshoot until cut trims it.
    for (int i = 0; i < count && out.size() < MaxText; ++i) out += text;
    return cut(std::move(out));
}

std::string padRight(std::string_view text, int16_t width) {
    std::string out(text);
    // The sign is tested before the cast, which would turn a negative width into a huge one.
    if (width > 0 && out.size() < std::size_t(width)) out.append(std::size_t(width) - out.size(), ' ');
    return cut(std::move(out));
}

std::string numberText(int32_t n) { return std::to_string(n); }

std::string twoDigits(int32_t n) {
    // The minus sign counts as a character, so -5 stays "-5".
    std::string t = numberText(n);
    return t.size() == 1 ? "0" + t : t;
}

int32_t textToNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == text.size()) return 0;
    // The magnitude may reach 2^31 only for a negative number.
    const int64_t limit = negative ? int64_t(std::numeric_limits<int32_t>::max()) + 1
                                   : std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0;
        value = value * base + digit;
        // Tested after each digit, so the next 64-bit multiplication cannot overflow.
        if (value > limit) return 0;
    }
    return int32_t(negative ? -value : value);
}

std::string formatHms(int32_t seconds) {
    // Widened first, since the lowest int32_t cannot be negated in 32 bits; -3725 gives
    // "-01:02:05".
    int64_t s = seconds;
    std::string text;
    if (s < 0) {
        text = "-";
        s = -s;
    }
    return text + twoDigits(int32_t(s / 3600)) + ":" + twoDigits(int32_t(s % 3600 / 60)) + ":" +
           twoDigits(int32_t(s % 60));
}

}  // namespace doorkit
