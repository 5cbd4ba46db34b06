// The kit's text helpers. Results are short texts: at most 255 characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace doorkit {

std::string repeatText(std::string_view text, int16_t count);
std::string padRight(std::string_view text, int16_t width);
std::string numberText(int32_t n);
std::string twoDigits(int32_t n);
// Leading spaces, an optional sign, then decimal digits or "$" and hex digits; 0 when
// the text is empty, anything follows the number, or it does not fit in 32 bits.
int32_t textToNumber(std::string_view text);
// hh:mm:ss, with a "-" before a negative count.
std::string formatHms(int32_t seconds);

}  // namespace doorkit
