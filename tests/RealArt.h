// A few files of the shared art, each with anstype's picture of it (the console's dump)
// stored as a golden in tests/platform/art_goldens/NAME.txt. The goldens name the files:
// the golden test, the console's fuzzer (as seeds) and the presenter's benchmark all take
// the same ones. Art as boards carry it today (SAUCE trailers, Unix line ends, iCE
// colours) has its goldens in tests/platform/art_goldens_today/, for the golden test only.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "AnsiConsole.h"
#include "ArtText.h"
#include "KitPaths.h"
#include "RowText.h"
#include "Sauce.h"
#include "Screen.h"

namespace realart {

inline std::string goldenDir() { return kitpaths::source() + "/tests/platform/art_goldens"; }
inline std::string todayGoldenDir() { return kitpaths::source() + "/tests/platform/art_goldens_today"; }
inline std::string artPath(const std::string& name) { return kitpaths::shared() + "/art/" + name; }
inline std::string goldenPath(const std::string& name, const std::string& dir = goldenDir()) {
    return dir + "/" + name + ".txt";
}

// The art files that have a golden in dir, in name order.
inline std::vector<std::string> sampleNames(const std::string& dir = goldenDir()) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// The file drawn as anstype draws it: its text through the console (each LF a line end
// in converted art), the blink bit as a bright background where its SAUCE record says
// so, and every row that scrolls off the top kept.
struct Rendered : platform::ScreenObserver {
    platform::Screen screen;
    std::vector<std::string> scrolled;  // text, then attribute runs, of each row in turn

    explicit Rendered(std::string_view bytes) {
        screen.setObserver(this);
        platform::AnsiConsole console(screen);
        platform::ArtText text = platform::measureArtText(bytes);
        auto sauce = platform::findSauce(bytes);
        screen.setBrightBackgrounds(sauce && sauce->iceColours());
        platform::typeArtText(console, bytes.substr(0, text.length), text.converted);
        screen.setObserver(nullptr);
    }
    void rowScrolledOff(const platform::Cell* row) override {
        scrolled.push_back(platform::plainLine(row));
        scrolled.push_back(platform::attributeRuns(row));
    }
    void screenChanged() override {}
    void lineLeft(int) override {}
    void bellRung() override {}
    Rendered(const Rendered&) = delete;
    Rendered& operator=(const Rendered&) = delete;

    std::string dump() const {
        std::string out = "scrolled rows: " + std::to_string(scrolled.size() / 2) + "\n";
        for (const std::string& line : scrolled) out += line + "\n";
        out += "screen:\n" + platform::dumpText(screen) + platform::dumpAttributes(screen);
        out += "cursor: " + std::to_string(screen.cursorCol()) + "," + std::to_string(screen.cursorRow()) + "\n";
        if (screen.brightBackgrounds()) out += "blink bit: bright background\n";
        return out;
    }
};

}  // namespace realart
