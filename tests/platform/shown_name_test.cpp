// Names from outside as the programs print them: no control code reaches the terminal.
#include <gtest/gtest.h>

#include <string>

#include "ShownName.h"

TEST(ShownName, ControlCodesShowAsEscapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"ART.ANS", "ART.ANS"},
        {"..\\MYART.ANS", "..\\MYART.ANS"},
        {"a\x1b[31mb", "a\\033[31mb"},
        {"\x1b]0;title\x07", "\\033]0;title\\a"},
        {"\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
        {std::string("x\0y", 3), "x\\000y"},
        {"\x7f", "\\177"},
        {"\x9b" "2J", "\\2332J"},            // C1 as a byte
        {"\xc2\x9b" "2J", "\\302\\2332J"},   // C1 as a code point
        {"\xc2\x85\xc2\x9f", "\\302\\205\\302\\237"},
        {"Fält é ✓ 🎨", "Fält é ✓ 🎨"},   // UTF-8 stays
        {"\xc2\xa0", "\xc2\xa0"},            // the first code point past the C1 controls
        {"\xff\xfe", "\\377\\376"},          // not UTF-8
        {"\xc0\x9b", "\\300\\233"},          // overlong
        {"\xe2\x82", "\\342\\202"},          // cut short
        {"\xed\xa0\x80", "\\355\\240\\200"}, // a surrogate
        {"\x80" "A", "\\200A"},
    };
    for (const auto& [name, shown] : cases) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(platform::shownName(name), shown);
    }
}
