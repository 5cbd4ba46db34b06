// anstype FILE...: shows ANSI art as DOS TYPE did with the ANSI driver loaded: every byte
// up to the first Ctrl-Z through the console, control codes as their glyphs, and the art
// left on the screen. Art taller than the screen scrolls; what scrolls off stays in the
// terminal's scrollback.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "CommandInterpreter.h"
#include "ErrorReport.h"
#include "Machine.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: anstype FILE...\n");
        return 2;
    }
    std::vector<std::string> files(argv + 1, argv + argc);
    return platform::runMain([&] {
        platform::AnsiConsole& console = platform::machine().console();
        int status = 0;
        for (const std::string& file : files) {
            if (!platform::typeFile(file, console)) {
                console.write(platform::dosErrorText(errno) + " - " + file + "\r\n");
                status = 1;
            }
        }
        return status;
    });
}
