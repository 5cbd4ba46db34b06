/*
 * Passes the arguments, the program name, the usage text and packviewMain to platform::runProgram,
 * whose result becomes the process's exit status.
 */
#include "CommandLine.h"
#include "Packview.h"

int main(int argc, char** argv) {
    return platform::runProgram(argc, argv, "packview",
                                "usage: packview [/decompile]\n"
                                "Shows the pack VELDRA.PAC of the current folder; /decompile writes its\n"
                                "screens out as NAME.ANS once the password is given.\n",
                                packview::packviewMain);
}
