/*
 * Wraps joinformMain in a callback for platform::runProgram, whose return value becomes the
 * process's exit status.
 */
#include "CommandLine.h"
#include "Joinform.h"

// The callback drops its string vector because joinformMain takes no parameters.
int main(int argc, char** argv) {
    return platform::runProgram(argc, argv, "joinform",
                                "usage: joinform\n"
                                "The new-member application: run in a folder holding the logo VELDRA.ANS.\n",
                                [](const std::vector<std::string>&) { return joinform::joinformMain(); });
}
