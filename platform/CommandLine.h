// --help and --version, answered alike by every program.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// The kit's version, as the build gives it.
std::string_view kitVersion();

// When the whole command line is "--help" or "--version", prints the usage or
// "PROGRAM VERSION" on stdout and gives the exit status (0, or 1 when stdout could not
// take it). Any other command line is the program's own, and nothing is given.
std::optional<int> helpOrVersion(int argc, char** argv, std::string_view program, std::string_view usage);

}  // namespace platform
