// The DOS command interpreter, inside the process: the fixed command lines the programs
// hand over (TYPE, REN, DEL, MD, CD, COPY, RD, ECHO piped into a command, ">NUL",
// ANSI.COM and the archiver as PKZIP) carried out with DOS's effects. No host shell or
// other program is ever started. Typed text can only name files: a name holding "|",
// "<" or ">" is a bad file name, never a pipe or a redirection, and no command takes a
// switch or more names than the programs give it.
#pragma once

#include <string_view>

#include "AnsiConsole.h"

namespace platform {

// Carries out one command line on the installed machine. Output goes through the
// machine's console at the cursor; a command that fails prints its own complaint there
// and returns. A change of directory holds for the calling program too.
void runCommandLine(std::string_view line);

// DOS TYPE of one file: its bytes, up to its first Ctrl-Z, through console; converted
// art (no CR before its Ctrl-Z) with each LF as a line end. Returns
// false with errno set (as openDos gives it, or the read's) when the file cannot be
// opened or read; bytes already read stay shown.
bool typeFile(std::string_view dosName, AnsiConsole& console);

}  // namespace platform
