// The trimmer: shows an ANSI file, cuts as many lines from its end as it has empty lines
// before its last one, ends it with a line that resets the colours, keeps the file as it
// was in BACKUP.ANS, shows the result and signs off.
#pragma once

#include <string>
#include <vector>

namespace zaptail {

// The parameters after the program's name; always returns 0. Runs on the installed
// machine, so tests drive it headless.
int zaptailMain(const std::vector<std::string>& args);

}  // namespace zaptail
