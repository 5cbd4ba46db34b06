// RunCommand, shared by the trimmer and the application generator: one command line to
// the command interpreter, as the original programs handed it to DOS.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The name the fatal error report gives the program ("ZAPTAIL", "JOINFORM"). Set it once
// at the start of the main routine; it also starts the count of commands afresh.
void setProgramName(std::string_view name);

// Carries out a command line of at most 124 characters and waits for it. The command
// prints at the cursor through the ANSI console; afterwards printing goes on where it
// left the cursor, in the colour set before. What it did is never reported: a failing
// command prints its own complaint. A longer line is the fatal error
// "Illegal function call", reported at position (or "command N", the Nth command of the
// run, when position is empty).
void RunCommand(std::string_view commandLine, std::string_view position = {});

constexpr size_t MaxCommandLine = 124;

}  // namespace platform
