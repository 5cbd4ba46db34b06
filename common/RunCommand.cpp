/*
 * Runs a command line for the program named by setProgramName, raising a fatal error instead if
 * the line is too long, and keeps the screen colour across the run.
 */
#include "RunCommand.h"

#include <string>

#include "CommandInterpreter.h"
#include "ErrorReport.h"
#include "Machine.h"

namespace common {

namespace {
std::string programName = "PROGRAM";
int commandsRun = 0;
}  // namespace

void setProgramName(std::string_view name) {
    programName = name;
    commandsRun = 0;
}

void RunCommand(std::string_view commandLine, std::string_view position) {
    // Counted before the length check, so with no position given an overlong first command is
    // reported as "command 1".
    ++commandsRun;
    if (commandLine.size() > MaxCommandLine) {
        std::string where = position.empty() ? "command " + std::to_string(commandsRun) : std::string(position);
        platform::fatalError("Illegal function call", programName, where);
    }
    platform::Screen& screen = platform::machine().screen();
    uint8_t colour = screen.attribute();
    platform::runCommandLine(commandLine);
    screen.setAttribute(colour);
}

}  // namespace common
