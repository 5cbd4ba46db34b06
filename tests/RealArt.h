// A few files of the shared art, each with the console's dump of it stored as a golden in
// tests/platform/art_goldens/NAME.txt. The goldens name the files: the golden test, the
// console's fuzzer (as seeds) and the presenter's benchmark all take the same ones.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "AnsiConsole.h"
#include "KitPaths.h"
#include "Screen.h"

namespace realart {

inline std::string goldenDir() { return kitpaths::source() + "/tests/platform/art_goldens"; }
inline std::string artPath(const std::string& name) { return kitpaths::shared() + "/art/" + name; }
inline std::string goldenPath(const std::string& name) { return goldenDir() + "/" + name + ".txt"; }

// The art files that have a golden, in name order.
inline std::vector<std::string> sampleNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(goldenDir(), ec))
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

// The file drawn as TYPE draws it, its bytes before the first Ctrl-Z through the console,
// with every row that scrolls off the top kept.
struct Rendered : platform::ScreenObserver {
    platform::Screen screen;
    std::vector<std::string> scrolled;  // text, then attribute runs, of each row in turn

    explicit Rendered(std::string_view bytes) {
        screen.setObserver(this);
        platform::AnsiConsole console(screen);
        console.write(bytes.substr(0, bytes.find('\x1a')));
        screen.setObserver(nullptr);
    }
    void rowScrolledOff(const platform::Cell* row) override {
        scrolled.push_back(platform::Screen::textOf(row));
        scrolled.push_back(platform::Screen::attributeRunsOf(row));
    }
    void screenChanged() override {}
    void lineLeft(int) override {}
    void bellRung() override {}
    Rendered(const Rendered&) = delete;
    Rendered& operator=(const Rendered&) = delete;

    std::string dump() const {
        std::string out = "scrolled rows: " + std::to_string(scrolled.size() / 2) + "\n";
        for (const std::string& line : scrolled) out += line + "\n";
        out += "screen:\n" + screen.dumpText() + screen.dumpAttributes();
        out += "cursor: " + std::to_string(screen.cursorCol()) + "," + std::to_string(screen.cursorRow()) + "\n";
        return out;
    }
};

}  // namespace realart
