// anstype's command line, read through one table of options (Options.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Terminal.h"

namespace anstype {

enum class LineEnds { Guess, Dos, Unix };

// What --png draws, each left unset as the file's SAUCE record says.
struct PictureOptions {
    std::string output;               // -o: the one file's PNG, "-" for standard output; empty: FILE.png
    std::optional<int> fontWidth;     // 8 or 9
    std::optional<bool> aspect;       // stretched as on a 4:3 monitor
    std::optional<std::string> font;  // a SAUCE font name
    int scale = 1;                    // 1 to 4
};

struct Options {
    LineEnds ends = LineEnds::Guess;
    std::optional<bool> ice;  // none: as the file's record says
    std::optional<int> columns;  // the screen's width; none: as the first file's record says
    bool info = false;
    int baud = 0;  // the pace in bits a second; 0: at once
    bool png = false;
    PictureOptions picture;
    std::optional<platform::ColourDepth> palette;  // none: as the terminal says
    std::vector<std::string> files;
};

// What the command line asked for, or why it is a usage error (a text naming the option).
struct CommandLine {
    Options options;
    std::string error;  // empty when the line was read
};

// The arguments after the program's name. "--" ends the options; "-" alone is a file.
CommandLine readCommandLine(const std::vector<std::string>& args);

// The usage text, as --help and a usage error print it.
std::string_view usage();

}  // namespace anstype
