/*
 * Passes command lines to the interpreter, counting them so that an overlong one can be named by
 * its number.
 */
#include "RunCommand.h"

#include <string>

#include "CommandInterpreter.h"
#include "ErrorReport.h"
#include "Machine.h"

namespace platform {

namespace {
std::string programName = "PROGRAM";
int commandsRun = 0;
}  // namespace

void setProgramName(std::string_view name) {
    programName = name;
    commandsRun = 0;
}

void RunCommand(std::string_view commandLine, std::string_view position) {
    // Counted before the length check, so an overlong first line is "command 1".
    ++commandsRun;
    if (commandLine.size() > MaxCommandLine) {
        std::string where = position.empty() ? "command " + std::to_string(commandsRun) : std::string(position);
        fatalError("Illegal function call", programName, where);
    }
    Screen& screen = machine().screen();
    // The command may change the colour, so it is noted here to be put back.
    uint8_t colour = screen.attribute();
    runCommandLine(commandLine);
    screen.setAttribute(colour);
}

}  // namespace platform
