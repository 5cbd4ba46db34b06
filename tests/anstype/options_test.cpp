// anstype's command line as a user types it: what each line asks for, and the usage
// errors that name what is wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Options.h"
#include "Pace.h"

namespace {

using anstype::LineEnds;
using anstype::readCommandLine;
using Args = std::vector<std::string>;

// Hands argument lists, without a program name, to readCommandLine() and compares what comes back.
// The result carries either an error text or the options; error is empty when the line is good, so
// the tests of good lines check it before they look at the options. Most tests run over a table,
// with SCOPED_TRACE telling which row failed. Optional values stay unset when the line does not
// mention them, which keeps "not asked" apart from "asked for no".
TEST(AnstypeOptions, ReadsWhatTheLineAsksFor) {
    struct Case {
        const char* what;
        Args args;
        LineEnds ends;
        // Three states: true for --ice, false for --no-ice, and unset, written {} in the table,
        // when neither is given.
        std::optional<bool> ice;
        bool info;
        Args files;
    };
    // Options and files may be mixed until "--"; from there on everything is a file, even a second
    // "--". Giving the same option twice is no error.
    const Case cases[] = {
        {"files only", {"A.ANS", "B.ANS"}, LineEnds::Guess, {}, false, {"A.ANS", "B.ANS"}},
        {"options anywhere", {"A.ANS", "--unix", "--no-ice", "B.ANS"}, LineEnds::Unix, false, false, {"A.ANS", "B.ANS"}},
        {"an option twice", {"--dos", "--dos", "--ice", "A"}, LineEnds::Dos, true, false, {"A"}},
        {"-- ends the options", {"--dos", "--", "--unix", "-x", "--"}, LineEnds::Dos, {}, false, {"--unix", "-x", "--"}},
        {"- is a file", {"-"}, LineEnds::Guess, {}, false, {"-"}},
        {"info", {"--info", "A"}, LineEnds::Guess, {}, true, {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto line = readCommandLine(c.args);
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.options.ends, c.ends);
        EXPECT_EQ(line.options.ice, c.ice);
        EXPECT_EQ(line.options.info, c.info);
        EXPECT_EQ(line.options.files, c.files);
    }
}

TEST(AnstypeOptions, UsageErrorsNameTheOption) {
    // An unknown option is reported without its value, so "--bogus=3" gives just --bogus.
    // "--baud=" has a value, the empty one, and fails as a wrong rate, while "--baud" at the end
    // of the line has none. Opposites clash even with a file between them. The list of rates comes
    // from paceRatesText(), so this table need not change with it.
    const std::pair<Args, std::string> cases[] = {
        {{"--bogus", "A"}, "unknown option --bogus"},
        {{"A", "-x"}, "unknown option -x"},
        {{"--bogus=3", "A"}, "unknown option --bogus"},
        {{"--dos=yes", "A"}, "option --dos takes no value"},
        {{"--dos", "--unix", "A"}, "--dos and --unix cannot be given together"},
        {{"--no-ice", "A", "--ice"}, "--no-ice and --ice cannot be given together"},
        {{"--baud", "2401", "A"}, "option --baud: \"2401\" is not one of the rates " + platform::paceRatesText()},
        {{"--baud=", "A"}, "option --baud: \"\" is not one of the rates " + platform::paceRatesText()},
        {{"A", "--baud"}, "option --baud needs a value"},
        {{"--png", "--info", "A"}, "--png and --info cannot be given together"},
        {{"--scale", "2", "A"}, "option --scale is for --png"},
        {{"-o", "A.png", "A"}, "option -o is for --png"},
        {{"--png", "--baud", "2400", "A"}, "--baud and --png cannot be given together"},
        {{"--png", "-o", "x.png", "A", "B"}, "-o names the output of one file, not of 2"},
        {{"--png", "--scale", "5", "A"}, "option --scale: \"5\" is not 1, 2, 3 or 4"},
        {{"--png", "--font-width=7", "A"}, "option --font-width: \"7\" is not 8 or 9"},
        {{"--png", "--aspect", "--no-aspect", "A"}, "--aspect and --no-aspect cannot be given together"},
        {{"--png", "-o", "", "A"}, "option -o: the output needs a name"},
        {{"--palette", "vga256", "A"}, "option --palette: \"vga256\" is not one of vga, 256, 16"},
    };
    for (const auto& [args, error] : cases) {
        SCOPED_TRACE(args.front());
        EXPECT_EQ(readCommandLine(args).error, error);
    }
}

// The pace's rate, as a value after the option or after "=".
TEST(AnstypeOptions, BaudTakesARate) {
    for (const Args& args : {Args{"--baud", "2400", "A"}, Args{"--baud=2400", "A"}, Args{"A", "--baud", "2400"}}) {
        SCOPED_TRACE(args.front());
        auto line = readCommandLine(args);
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.options.baud, 2400);
        // The rate must be taken up by the option and not be left among the files.
        EXPECT_EQ(line.options.files, Args{"A"});
    }
    // 0 is what baud holds when no rate was asked for.
    EXPECT_EQ(readCommandLine({"A"}).options.baud, 0);
}

TEST(AnstypeOptions, ColumnsTakesAScreenWidth) {
    // Both ends of the range are allowed, 40 and 255. When the option is repeated the last value
    // wins, so 132 followed by 255 gives 255.
    const std::pair<Args, std::optional<int>> cases[] = {
        {{"A"}, std::nullopt},
        {{"--columns", "160", "A"}, 160},
        {{"--columns=40", "A"}, 40},
        {{"--columns", "132", "--columns", "255", "A"}, 255},
    };
    for (const auto& [args, columns] : cases) {
        SCOPED_TRACE(args.front());
        auto line = readCommandLine(args);
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.options.columns, columns);
        EXPECT_EQ(line.options.files, Args{"A"});
    }
    // 39 and 256 lie just outside the range. "80x" shows that the whole value must be a number,
    // not only its start.
    for (const char* bad : {"39", "256", "wide", "80x", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(readCommandLine({"--columns", bad, "A"}).error,
                  std::string("option --columns: a width from 40 to 255 is needed, not \"") + bad + "\"");
    }
    EXPECT_EQ(readCommandLine({"A", "--columns"}).error, "option --columns needs a value");
}

// What a picture takes: each value after the option, after "=" or (-o) joined to it.
TEST(AnstypeOptions, PngTakesItsLook) {
    auto line = readCommandLine({"--png", "-oART.png", "--font-width=9", "--no-aspect", "--font", "IBM EGA",
                                 "--scale", "3", "A"});
    EXPECT_EQ(line.error, "");
    EXPECT_TRUE(line.options.png);
    EXPECT_EQ(line.options.picture.output, "ART.png");
    EXPECT_EQ(line.options.picture.fontWidth, 9);
    // Compares with an optional, so an unset aspect would fail here: it is not equal to false.
    EXPECT_EQ(line.options.picture.aspect, false);
    EXPECT_EQ(line.options.picture.font, "IBM EGA");
    EXPECT_EQ(line.options.picture.scale, 3);
    // Without -o, two files are fine. Only scale has a value of its own, 1; width, aspect and font
    // stay unset.
    auto plain = readCommandLine({"--png", "A", "B"}).options.picture;
    EXPECT_EQ(plain.output, "");
    EXPECT_EQ(plain.fontWidth, std::nullopt);
    EXPECT_EQ(plain.aspect, std::nullopt);
    EXPECT_EQ(plain.font, std::nullopt);
    EXPECT_EQ(plain.scale, 1);
}

TEST(AnstypeOptions, PaletteChosen) {
    using platform::ColourDepth;
    // The values are names, not counts to be worked out: "vga" selects TrueColour, and "256" and
    // "16" the smaller depths.
    const std::pair<Args, std::optional<ColourDepth>> cases[] = {
        {{"A"}, std::nullopt},
        {{"--palette", "vga", "A"}, ColourDepth::TrueColour},
        {{"--palette=256", "A"}, ColourDepth::Colours256},
        {{"A", "--palette", "16"}, ColourDepth::Sixteen},
    };
    for (const auto& [args, palette] : cases) {
        SCOPED_TRACE(args.front());
        auto line = readCommandLine(args);
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.options.palette, palette);
        EXPECT_EQ(line.options.files, Args{"A"});
    }
}

}  // namespace
