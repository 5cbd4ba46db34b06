#include "CommandLine.h"
#include "Joinform.h"
#include "Machine.h"

int main(int argc, char** argv) {
    if (auto done = platform::helpOrVersion(argc, argv, "joinform",
                                            "usage: joinform\n"
                                            "The new-member application: run in a folder holding the logo VELDRA.ANS.\n"))
        return *done;
    return platform::runMain([] { return joinform::joinformMain(); });
}
