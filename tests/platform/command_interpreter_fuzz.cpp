// libFuzzer target for the command interpreter: typed command lines, one per input line,
// run in a scratch folder that sits beside a folder of other files and holds links to
// them. Whatever the lines are, nothing outside the scratch folder is created, changed or
// removed.
//
// Lines that name a place outside on purpose are left out, so that a fault cannot touch
// the host: "..", a drive (":"), and a separator that could begin a path at the root.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

#include "CommandInterpreter.h"
#include "HeadlessMachine.h"

namespace fs = std::filesystem;

namespace {

fs::path base, scratch;

void writeFile(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Every entry below base but the scratch folder: kind, size, contents, modification time.
std::map<std::string, std::string> outside() {
    std::map<std::string, std::string> seen;
    for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() == scratch) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat st{};
        if (lstat(it->path().c_str(), &st) != 0) std::abort();
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode)) {
            std::ifstream in(it->path(), std::ios::binary);
            what += " " + std::string(std::istreambuf_iterator<char>(in), {});
        }
        seen[it->path().string()] = what;
    }
    return seen;
}

void makeScratch() {
    std::error_code ec;
    fs::current_path(base);
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch / "SUB" / "DEEP");
    fs::create_directories(scratch / "TEMP");
    fs::create_directory_symlink("../other", scratch / "OUT");
    fs::create_directory_symlink("../other/EMPTY", scratch / "HOLE");
    fs::create_symlink("../other/A.ANS", scratch / "LINK.ANS");
    writeFile(scratch / "ART.ANS", "\x1b[1;31mHi\x1a after");
    writeFile(scratch / "b.txt", "bbb");
    writeFile(scratch / "SUB" / "A.ANS", "aaa");
    writeFile(scratch / "SUB" / "DEEP" / "keep", "keep");
    fs::current_path(scratch);
}

bool nameChar(unsigned char c) { return std::isalnum(c) || std::string_view("_$~!#%&'(){}^@-").find(c) != std::string_view::npos; }

// A line that can only name things inside the current folder.
bool staysInside(std::string_view line) {
    if (line.find("..") != std::string_view::npos || line.find(':') != std::string_view::npos) return false;
    std::string up;
    for (unsigned char c : line) up += static_cast<char>(std::toupper(c));
    for (size_t i = 0; i < up.size(); ++i) {
        if (up[i] != '\\' && up[i] != '/') continue;
        if (i == 0 || !nameChar(static_cast<unsigned char>(up[i - 1]))) return false;
        // "cd\", "md\x": a directory command run into a root path.
        std::string_view before = std::string_view(up).substr(0, i);
        for (std::string_view cmd : {"CD", "MD", "RD", "IR"})
            if (before.size() >= cmd.size() && before.substr(before.size() - cmd.size()) == cmd) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // In the fuzzer's own working folder, so that a run that ends in a crash leaves its
    // folders there rather than in /tmp.
    char tmpl[] = "kitfuzz-command.XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    base = fs::absolute(tmpl);
    scratch = base / "scratch";
    fs::create_directories(base / "other" / "INNER");
    fs::create_directories(base / "other" / "EMPTY");
    writeFile(base / "other" / "A.ANS", "outside");
    writeFile(base / "other" / "INNER" / "B.ANS", "outside too");
    writeFile(base / "LOOSE.TXT", "beside");
    static platform::HeadlessMachine machine;
    std::atexit([] {
        std::error_code ec;
        fs::current_path("/", ec);
        fs::remove_all(base, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::map<std::string, std::string> before = outside();
    auto& m = static_cast<platform::HeadlessMachine&>(platform::machine());
    makeScratch();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int n = 0; n < 8 && !text.empty(); ++n) {
        size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!staysInside(line)) continue;
        m.flushKeys();
        m.type("y\r");  // an answer for a question such as DEL *.*'s
        try {
            platform::runCommandLine(line);
        } catch (const platform::ScriptExhausted&) {
        } catch (const platform::ProgramEnd&) {
        }
    }
    if (outside() != before) std::abort();
    return 0;
}
