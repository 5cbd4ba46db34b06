// The pack viewer: shows the screens of VELDRA.PAC by their hot keys, or, started with
// /DECOMPILE and given the password, writes each of them out as NAME.ANS.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace packview {

// The parameters after the program's name; returns the exit code. Runs on the installed
// machine, so tests drive it headless.
int packviewMain(const std::vector<std::string>& args);

// The decompile password in CP437, as typed: PACKVIEW_PASSWORD (UTF-8) when set and not
// empty, else the built-in one. Empty, and so matched by nothing, when the setting has a
// character that no key can give.
std::string decompilePassword();
inline constexpr const char* DefaultPassword = "GlyPhs";

// The number (from 1) of the last parameter that, upper-cased, is "/" or "-" and the
// switch name; 0 if none is.
int findSwitch(const std::vector<std::string>& params, std::string_view switchName);
// The command line's words: separated by blanks or any code up to 32, no quoting.
std::vector<std::string> splitParameters(const std::vector<std::string>& args);
// Whether NAME.ANS is a plain file name in the current directory.
bool isPlainFileName(std::string_view entryName);

}  // namespace packview
