// The run-time error reports with which the programs end when DOS refuses something.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// DOS error texts for an errno value ("File not found", "Disk full", ...).
std::string dosErrorText(int errnoValue);
// DOS error number for an errno value (2 file not found, 3 path not found, 4 too many
// files, 5 access denied, 6 bad handle, 8 out of memory, 17 another device, 21 device
// unavailable, 31 device error, 39 disk full, 123 bad file name), as the run-time error
// report names it.
int dosErrorNumber(int errnoValue);
// The text for a DOS error number, as dosErrorText gives it; "Unknown error" otherwise.
std::string dosNumberText(int dosNumber);

// How long the closing pause waits before it empties the keyboard buffer, so that a key
// still held when the error struck does not dismiss the report unseen.
constexpr int ClosingPauseMs = 500;

// Exit statuses of the reports below: a fatal report is a job not done, and *Break* is
// reported as a shell reports a command ended by Ctrl+C (128 + SIGINT).
constexpr int FatalExitStatus = 1;
constexpr int BreakExitStatus = 130;
// A command line the program cannot take, as Unix tools report it.
constexpr int UsageExitStatus = 2;

// Fatal error of the trimmer and the application generator: on a new line the error's
// text, the program's name and where it arose, e.g.
//   File not found in module ZAPTAIL at counting pass
// then, unless input or output is redirected, "Hit any key to return to system", a short
// wait, the keyboard buffer emptied and one key awaited. Ends the program with
// FatalExitStatus.
[[noreturn]] void fatalError(std::string_view text, std::string_view program, std::string_view position);
// Ctrl+C in a line input: "*Break*" right after the typed text, then the closing pause.
// Ends the program with BreakExitStatus.
[[noreturn]] void breakExit(std::string_view program);

// The pack viewer's run-time error report, on a new line:
//   Runtime error 5 at open CON (Permission denied)
// and the program ends with the error number as its exit code (255 when the number does
// not fit an exit code or is 0).
[[noreturn]] void runtimeError(int errorNumber, std::string_view position);

}  // namespace platform
