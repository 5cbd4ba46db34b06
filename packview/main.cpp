#include <string>
#include <vector>

#include "Machine.h"
#include "Packview.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return platform::runMain([&] { return packview::packviewMain(args); });
}
