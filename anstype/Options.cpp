/*
 * Turns the program's arguments into an Options, or into a text saying why they cannot be used.
 * readCommandLine walks the arguments once, asks find for the matching entry of Table, settles
 * where the value comes from, checks for conflicts and lets the entry's set function store the
 * result. Rules that depend on the whole line, such as options that need --png, wait until the
 * walk is over. The first error ends the reading, and the Options beside it are then only partly
 * filled, so a caller has to look at the error first.
 */
#include "Options.h"

#include <charconv>
#include <string>

#include "Pace.h"
#include "Screen.h"

namespace anstype {

namespace {

constexpr std::string_view Usage =
    "usage: anstype [--dos | --unix] [--ice | --no-ice] [--baud N] [--columns N]\n"
    "               [--palette vga|256|16] [--] FILE...\n"
    "       anstype --info [--] FILE...\n"
    "       anstype --png [-o OUT] [--font-width 8|9] [--aspect | --no-aspect]\n"
    "               [--font NAME] [--scale N] [--columns N] [--dos | --unix]\n"
    "               [--ice | --no-ice] [--] FILE...\n";

// One option of the command line. An option with a value takes it as the next argument
// or after "=" ("--name=VALUE"; a one-letter option also as "-nVALUE"). Options of one
// group choose between readings: giving two different ones of a group is a usage error.
struct Option {
    // Spelled with its dashes. find tells a one-letter option by its length of 2.
    std::string_view name;
    bool takesValue;
    std::string_view group;  // empty: conflicts with nothing
    // Sets what the option asks for; false with why when the value is not one it takes.
    bool (*set)(Options& options, std::string_view value, std::string& why);
};

// A whole number of columns that a screen can have.
bool setColumns(Options& options, std::string_view value, std::string& why) {
    using platform::Screen;
    // from_chars stops at the first character that does not fit, so success alone is not enough:
    // "80x" yields 80 with end on the "x" and is refused by the end test. An empty value or a
    // number too big for int is caught by ec.
    int n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc() || end != value.data() + value.size() || n < Screen::MinCols || n > Screen::MaxCols) {
        why = "a width from " + std::to_string(Screen::MinCols) + " to " + std::to_string(Screen::MaxCols) +
              " is needed, not \"" + std::string(value) + "\"";
        return false;
    }
    options.columns = n;
    return true;
}

// Entries are told apart by their address, so each option needs exactly one entry here. The
// lambdas capture nothing, which lets them become plain function pointers in a constexpr table.
constexpr Option Table[] = {
    {"--dos", false, "line ends", [](Options& o, std::string_view, std::string&) { o.ends = LineEnds::Dos; return true; }},
    {"--unix", false, "line ends", [](Options& o, std::string_view, std::string&) { o.ends = LineEnds::Unix; return true; }},
    {"--ice", false, "blink", [](Options& o, std::string_view, std::string&) { o.ice = true; return true; }},
    {"--no-ice", false, "blink", [](Options& o, std::string_view, std::string&) { o.ice = false; return true; }},
    {"--info", false, "job", [](Options& o, std::string_view, std::string&) { o.info = true; return true; }},
    {"--png", false, "job", [](Options& o, std::string_view, std::string&) { o.png = true; return true; }},
    {"-o", true, "", [](Options& o, std::string_view out, std::string& why) {
         // An empty name has to be refused, because an empty output means that -o was not given
         // and the PNG is named after its file.
         o.picture.output = out;
         if (out.empty()) why = "the output needs a name";
         return !out.empty();
     }},
    {"--font-width", true, "", [](Options& o, std::string_view width, std::string& why) {
         if (width != "8" && width != "9") {
             why = "\"" + std::string(width) + "\" is not 8 or 9";
             return false;
         }
         o.picture.fontWidth = width == "9" ? 9 : 8;
         return true;
     }},
    {"--aspect", false, "aspect", [](Options& o, std::string_view, std::string&) { o.picture.aspect = true; return true; }},
    {"--no-aspect", false, "aspect", [](Options& o, std::string_view, std::string&) { o.picture.aspect = false; return true; }},
    {"--font", true, "", [](Options& o, std::string_view name, std::string&) { o.picture.font = std::string(name); return true; }},
    {"--scale", true, "", [](Options& o, std::string_view n, std::string& why) {
         // Just one digit is taken, so "3" becomes 3 by subtracting '0', while "10" and "02" fail
         // on their length.
         if (n.size() != 1 || n[0] < '1' || n[0] > '4') {
             why = "\"" + std::string(n) + "\" is not 1, 2, 3 or 4";
             return false;
         }
         o.picture.scale = n[0] - '0';
         return true;
     }},
    {"--baud", true, "", [](Options& o, std::string_view rate, std::string& why) {
         // The parser writes the pace straight into the options; the text is built only when it
         // refuses.
         if (platform::parsePaceRate(rate, o.baud)) return true;
         why = "\"" + std::string(rate) + "\" is not one of the rates " + platform::paceRatesText();
         return false;
     }},
    {"--columns", true, "", setColumns},
    {"--palette", true, "", [](Options& o, std::string_view name, std::string& why) {
         using platform::ColourDepth;
         if (name == "vga") o.palette = ColourDepth::TrueColour;
         else if (name == "256") o.palette = ColourDepth::Colours256;
         else if (name == "16") o.palette = ColourDepth::Sixteen;
         else why = "\"" + std::string(name) + "\" is not one of vga, 256, 16";
         // An empty why doubles as the sign of success, so set has to be called with an empty
         // string, as readCommandLine does.
         return why.empty();
     }},
};

// The option an argument names, and its value when the argument carries one.
const Option* find(std::string_view arg, std::optional<std::string_view>& attached) {
    // A shared beginning is not a match: "--icecream" starts with "--ice", but what follows is no
    // "=", so the search goes on and ends with nullptr.
    for (const Option& option : Table) {
        if (arg == option.name) return &option;
        if (!arg.starts_with(option.name)) continue;
        std::string_view rest = arg.substr(option.name.size());
        // Matched even for an option that takes no value, so that "--ice=1" is reported as such
        // and not as unknown. "--font=" attaches an empty value, which differs from none attached.
        if (option.name.starts_with("--") && rest.starts_with('=')) {
            attached = rest.substr(1);
            return &option;
        }
        // "-oart.png" attaches "art.png". An "=" is not skipped here: "-o=art.png" attaches
        // "=art.png".
        if (option.takesValue && option.name.size() == 2) {
            attached = rest;
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

std::string_view usage() { return Usage; }

CommandLine readCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    std::vector<const Option*> given;
    auto fail = [&](std::string why) {
        line.error = std::move(why);
        return line;
    };
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--" even "--png" is a file name. An empty argument counts as a file too, since it
        // has no leading dash.
        if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
            line.options.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string_view> value;
        const Option* option = find(arg, value);
        if (!option) {
            // The message names the option alone: "--colour=red" is reported as "--colour".
            std::string_view name = arg;
            if (auto eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos)
                name = name.substr(0, eq);
            return fail("unknown option " + std::string(name));
        }
        if (value && !option->takesValue)
            return fail("option " + std::string(option->name) + " takes no value");
        // The next argument is taken whatever it looks like: "-o --png" names the output "--png"
        // and does not ask for a picture.
        if (option->takesValue && !value) {
            if (i + 1 == args.size()) return fail("option " + std::string(option->name) + " needs a value");
            value = args[++i];
        }
        // Compares entries, not values: "--ice --ice" passes, while "--ice --no-ice" fails and
        // names the earlier one first. Options without a group may be repeated, and the last value
        // stays.
        if (!option->group.empty())
            for (const Option* other : given)
                if (other->group == option->group && other != option)
                    return fail(std::string(other->name) + " and " + std::string(option->name) +
                                " cannot be given together");
        given.push_back(option);
        std::string why;
        if (!option->set(line.options, value.value_or(""), why))
            return fail("option " + std::string(option->name) + ": " + why);
    }
    // What only a picture takes, and what a picture cannot take.
    const Options& o = line.options;
    // Checked only now because the order of options is free: in "-o a.png --png x.ans" the -o is
    // read before png is set.
    for (const Option* option : given) {
        std::string_view name = option->name;
        bool forPictures = name == "-o" || name == "--font-width" || name == "--aspect" || name == "--no-aspect" ||
                           name == "--font" || name == "--scale";
        if (forPictures && !o.png) return fail("option " + std::string(name) + " is for --png");
        if (name == "--baud" && o.png) return fail("--baud and --png cannot be given together");
    }
    // Several files would all be written to the same name, each picture replacing the one before.
    // A line without files passes here; the caller has to check for that.
    if (!o.picture.output.empty() && o.files.size() > 1) return fail("-o names the output of one file, not of " +
                                                                     std::to_string(o.files.size()));
    return line;
}

}  // namespace anstype
