#include <string>
#include <vector>

#include "CommandLine.h"
#include "Machine.h"
#include "Packview.h"

int main(int argc, char** argv) {
    if (auto done = platform::helpOrVersion(argc, argv, "packview",
                                            "usage: packview [/decompile]\n"
                                            "Shows the pack VELDRA.PAC of the current folder; /decompile writes its\n"
                                            "screens out as NAME.ANS once the password is given.\n"))
        return *done;
    std::vector<std::string> args(argv + 1, argv + argc);
    return platform::runMain([&] { return packview::packviewMain(args); });
}
