// The run-time error reports with which the programs end when DOS refuses something.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// DOS error texts for an errno value ("File not found", "Disk full", ...).
std::string dosErrorText(int errnoValue);
// DOS error number for an errno value (2 file not found, 3 path not found, 5 access
// denied, ...), as the run-time error report names it.
int dosErrorNumber(int errnoValue);

// Fatal error of the trimmer and the application generator: on a new line the error's
// text, the program's name and where it arose; then, unless input or output is
// redirected, "Hit any key to return to system", a short wait, the keyboard buffer
// emptied and one key awaited. Ends the program with exit status 0.
[[noreturn]] void fatalError(std::string_view text, std::string_view program, std::string_view position);
// Ctrl+C in a line input: "*Break*", then the same ending as fatalError.
[[noreturn]] void breakExit(std::string_view program);

// The pack viewer's run-time error report: names the error number and ends the program
// with a non-zero exit code identifying it.
[[noreturn]] void runtimeError(int errorNumber, std::string_view position);

}  // namespace platform
