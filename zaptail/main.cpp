#include <unistd.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"
#include "FileChores.h"
#include "Zaptail.h"

int main(int argc, char** argv) {
    // A file size limit must read as a full disk, not kill the run between its steps.
    std::signal(SIGXFSZ, SIG_IGN);
    int status = platform::runProgram(argc, argv, "zaptail",
                                      "usage: zaptail FILE\n"
                                      "Trims the empty lines from the end of an art file of the current folder;\n"
                                      "the file as it was stays as BACKUP.ANS.\n",
                                      [](const std::vector<std::string>& args) {
                                          // A reader of the output that goes away (| head) must not
                                          // end the run between its renames: it goes on unseen.
                                          std::signal(SIGPIPE, SIG_IGN);
                                          return zaptail::zaptailMain(args);
                                      });
    // What failed and where the file is, once the terminal is itself again.
    std::string_view word = zaptail::lastWord();
    if (!word.empty() && write(STDERR_FILENO, word.data(), word.size()) < 0) return status;
    return status;
}
