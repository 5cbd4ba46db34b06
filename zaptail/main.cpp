#include <csignal>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Machine.h"
#include "Zaptail.h"

int main(int argc, char** argv) {
    if (auto done = platform::helpOrVersion(argc, argv, "zaptail",
                                            "usage: zaptail FILE\n"
                                            "Trims the empty lines from the end of an art file of the current folder;\n"
                                            "the file as it was stays as BACKUP.ANS.\n"))
        return *done;
    // A file size limit must read as a full disk, not kill the run between its steps.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    return platform::runMain([&] {
        // A reader of the output that goes away (| head) must not end the run between
        // its renames: it goes on to its end unseen.
        std::signal(SIGPIPE, SIG_IGN);
        return zaptail::zaptailMain(args);
    });
}
