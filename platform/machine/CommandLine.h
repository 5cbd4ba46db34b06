// --help and --version, answered alike by every program.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The kit's version, as the build gives it.
std::string_view kitVersion();

// When the whole command line is "--help" or "--version", prints the usage or
// "PROGRAM VERSION" on stdout and gives the exit status (0, or 1 when stdout could not
// take it). Any other command line is the program's own, and nothing is given.
std::optional<int> helpOrVersion(int argc, char** argv, std::string_view program, std::string_view usage);

// The whole main of a program that reads its arguments itself: --help and --version as
// above, else programMain with the arguments after the program's name, on the machine
// (runMain), its status the program's.
int runProgram(int argc, char** argv, std::string_view program, std::string_view usage,
               const std::function<int(const std::vector<std::string>& args)>& programMain);

}  // namespace platform
