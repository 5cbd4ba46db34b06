// A name the program did not make (a file's, a drop file's field), fit to print on a
// terminal: nothing in it can ring the bell, move the cursor or start an escape sequence.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The name in UTF-8 as it is, but for the control codes: below 0x20, 0x7F and the C1
// controls 0x80 to 0x9F (a byte alone, or a code point in UTF-8), shown as ls -b shows
// them: \a \b \t \n \v \f \r, else a backslash and three octal digits for each byte. A
// byte that is not part of UTF-8 is shown so too.
std::string shownName(std::string_view name);

}  // namespace platform
