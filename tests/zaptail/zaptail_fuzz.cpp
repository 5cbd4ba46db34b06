// libFuzzer target for the trimmer: any bytes as the art file, one whole run headless.
// Whatever the bytes, the file as it was is the backup, the result is a run of the file's
// first lines with CR LF, the reset line and the file's SAUCE trailer, no line with a
// byte that no escape sequence can hold (0x80 and up: it shows) is cut, and a second run
// on the result changes nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "ArtText.h"
#include "HeadlessMachine.h"
#include "Sauce.h"
#include "Zaptail.h"

namespace {

const std::string RT = "\x1b[0m\x1b[255D\r\n";

struct Line {
    std::string_view bytes;
    bool ended;
};

// The lines of a file by the reading rule: its text (up to the first Ctrl-Z or the
// trailer); a CR ends a line and takes an LF right after it; with no CR at all each LF
// ends a line.
std::vector<Line> linesOf(std::string_view file) {
    const platform::ArtText text = platform::measureArtText(file);
    std::string_view data = file.substr(0, text.length);
    const char end = text.converted ? '\n' : '\r';
    std::vector<Line> out;
    for (size_t at = 0; at < data.size();) {
        size_t e = data.find(end, at);
        if (e == std::string_view::npos) {
            out.push_back({data.substr(at), false});
            break;
        }
        out.push_back({data.substr(at, e - at), true});
        at = e + 1;
        if (end == '\r' && at < data.size() && data[at] == '\n') ++at;
    }
    return out;
}

std::string readAll(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static char dir[] = "/tmp/zaptail-fuzz.XXXXXX";
    static const bool entered = [] {
        if (!mkdtemp(dir) || chdir(dir) != 0) return false;
        std::atexit([] { std::filesystem::remove_all(dir); });
        return true;
    }();
    check(entered);
    for (const char* name : {"KOOL.ANS", "BACKUP.ANS", "TEMPFILE.DAT"}) std::filesystem::remove(name);
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::ofstream("KOOL.ANS", std::ios::binary) << input;

    auto run = [] {
        platform::HeadlessMachine m;
        m.inputIsRedirected = true;
        check(m.run([] { return zaptail::zaptailMain({"KOOL.ANS"}); }) == 0);
    };
    run();
    check(readAll("BACKUP.ANS") == input && !std::filesystem::exists("TEMPFILE.DAT"));

    const std::string once = readAll("KOOL.ANS");
    std::filesystem::remove("BACKUP.ANS");
    run();
    check(readAll("KOOL.ANS") == once);

    std::string result = once;
    if (auto sauce = platform::findSauce(input)) {
        // The same trailer at the end, no longer than it was.
        std::string_view tail = std::string_view(result).substr(result.size() - std::min(result.size(), sauce->bytes.size()));
        auto kept = platform::findSauce(tail);
        check(kept && kept->bytes.size() == sauce->bytes.size() && kept->title == sauce->title &&
              kept->comments == sauce->comments && kept->flags == sauce->flags);
        check(kept->fileSize == result.size() - sauce->bytes.size());
        result.resize(result.size() - sauce->bytes.size());
    }
    // A text whose end would read as a record gets a Ctrl-Z after the reset line.
    if (!platform::findSauce(input) && !result.empty() && result.back() == '\x1a') {
        result.pop_back();
        check(platform::findSauce(result).has_value());
    }
    check(result.size() >= RT.size() && result.compare(result.size() - RT.size(), RT.size(), RT) == 0);
    result.resize(result.size() - RT.size());

    // A run of the first lines, and none that shows is left out; a reset line that ends
    // the text is an earlier run's, never copied.
    std::vector<Line> lines = linesOf(input);
    if (!lines.empty() && lines.back().ended && lines.back().bytes == "\x1b[0m\x1b[255D") lines.pop_back();
    size_t at = 0, kept = 0;
    for (; kept < lines.size() && at < result.size(); ++kept) {
        const std::string_view l = lines[kept].bytes;
        check(result.compare(at, l.size(), l) == 0 && result.compare(at + l.size(), 2, "\r\n") == 0);
        at += l.size() + 2;
    }
    check(at == result.size());
    for (size_t i = kept; i < lines.size(); ++i)
        for (unsigned char c : lines[i].bytes) check(c < 0x80);
    return 0;
}
