// Byte strings compared as a test wants to see them when they differ.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace doorkit::testing {

// Bytes as a test names them: printable ASCII as it is, the rest as \xNN.
inline std::string escapedBytes(std::string_view bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127 && c != '\\') {
            out += char(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Byte strings compared, naming the first offset where they part and a little around it.
inline ::testing::AssertionResult sameBytes(std::string_view got, std::string_view want) {
    if (got == want) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    size_t from = at < 16 ? 0 : at - 16;
    auto around = [&](std::string_view s) {
        return escapedBytes(s.substr(std::min(from, s.size()), 48)) + (s.size() > from + 48 ? "..." : "");
    };
    return ::testing::AssertionFailure() << "the bytes differ first at offset " << at << " (got " << got.size()
                                         << " bytes, want " << want.size() << ")\n  got  from " << from << ": "
                                         << around(got) << "\n  want from " << from << ": " << around(want);
}

}  // namespace doorkit::testing
