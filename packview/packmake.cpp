// packmake: builds a pack the viewer reads from ANSI files, each with its hot key.
// The pack is written beside its final name and renamed into place only when whole, so
// a failed run leaves any older pack as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Ascii.h"
#include "CommandLine.h"
#include "DosFiles.h"
#include "HostFiles.h"
#include "PackReader.h"
#include "PackWriter.h"
#include "ShownName.h"
#include "TempFiles.h"

using namespace packview;

namespace {

constexpr int MaxEntries = MaxRecords - 1;

const char* usageText =
    "usage: packmake [-o PACK] [-k KEY] [-t HEADER | -T HEADERFILE] [-x CODE] HOTKEY:FILE.ANS ...\n"
    "\n"
    "  HOTKEY:FILE  an entry: its hot key (one character, or #N for the key code N,\n"
    "               e.g. #27 for Esc) and the ANSI file it holds. The entry's name is\n"
    "               the file's name without its extension, 1 to 8 characters.\n"
    "               The first entry is the main screen; its hot key ends the viewer.\n"
    "  -o PACK      the pack to write (default VELDRA.PAC)\n"
    "  -k KEY       the key text that scrambles the screens (at most 255 bytes)\n"
    "  -t HEADER    the header text, shown when the pack is typed at a prompt\n"
    "  -T FILE      the header text taken from a file\n"
    "  -x CODE      the end marker's hot-key code (default 0)\n"
    "\n"
    "At most 24 entries, each on a hot key of its own. Header and key may not hold the byte 0x1A.\n";

struct Source {
    std::string path;
    std::string name;
    uint8_t hotKey = 0;
    int64_t size = 0;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "packmake: %s\n", platform::shownName(message).c_str());
    std::exit(1);
}

[[noreturn]] void usage(const std::string& message) {
    if (!message.empty()) std::fprintf(stderr, "packmake: %s\n\n", platform::shownName(message).c_str());
    std::fputs(usageText, stderr);
    std::exit(2);
}

std::string systemText(const std::string& what) { return what + ": " + std::strerror(errno); }

// "#N" for a code, else exactly one character.
bool parseKeyCode(const std::string& text, uint8_t& code) {
    if (text.size() >= 2 && text[0] == '#') {
        char* end = nullptr;
        long v = std::strtol(text.c_str() + 1, &end, 10);
        if (*end != '\0' || v < 0 || v > 255) return false;
        code = static_cast<uint8_t>(v);
        return true;
    }
    if (text.size() != 1) return false;
    code = static_cast<uint8_t>(text[0]);
    return true;
}

// A key as the user would give it again.
std::string keyText(uint8_t code) {
    if (code > 32 && code < 127 && code != '#') return std::string("\"") + static_cast<char>(code) + "\"";
    return "#" + std::to_string(code);
}

// The viewer writes NAME.ANS in its own directory, so the name must be a plain file name.
std::string nameProblem(const std::string& name) {
    if (name.empty()) return "is empty";
    if (name.size() > static_cast<size_t>(NameChars)) return "is over 8 characters";
    if (name == "." || name == "..") return "is not a file name";
    for (unsigned char c : name) {
        if (c < 33 || c > 126) return "holds a character other than printable ASCII";
        if (c == '/' || c == '\\' || c == ':') return "holds a path character";
    }
    return {};
}

Source parseEntry(const std::string& arg) {
    // The hot key comes first: a colon right after one character, or after "#N".
    size_t colon = arg.find(':', arg[0] == ':' ? 1 : 0);
    if (colon == std::string::npos || colon == 0 || colon + 1 == arg.size())
        usage("\"" + arg + "\" is not HOTKEY:FILE");
    Source s;
    if (!parseKeyCode(arg.substr(0, colon), s.hotKey))
        usage("the hot key of \"" + arg + "\" is not one character or #0 to #255");
    s.path = arg.substr(colon + 1);
    std::string base = s.path.substr(s.path.find_last_of('/') + 1);
    size_t dot = base.find_last_of('.');
    s.name = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
    std::string problem = nameProblem(s.name);
    if (!problem.empty()) fail("the name \"" + s.name + "\" of " + s.path + " " + problem);
    return s;
}

// Opened as every input is: a FIFO, a device or a folder is refused, never waited on.
std::string readWholeFile(const std::string& path) {
    unsigned mode = 0;
    int fd = platform::openRegular(path, O_RDONLY | O_CLOEXEC, 0, &mode);
    if (fd < 0) fail(mode ? path + ": " + platform::notAFile(mode) : systemText(path));
    std::string text;
    char block[4096];
    for (;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::string problem = systemText(path);
            ::close(fd);
            fail(problem);
        }
        if (n == 0) break;
        text.append(block, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

// packview writes NAME.ANS for each entry, its names matched without regard to letter
// case: two entries of one such name would leave only the later one's file.
void refuseSameFileNames(const std::vector<Source>& sources) {
    for (size_t i = 0; i < sources.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (platform::asciiUpper(sources[j].name) == platform::asciiUpper(sources[i].name))
                fail(sources[j].path + " and " + sources[i].path + " would both decompile to " +
                     platform::asciiUpper(sources[i].name) + ".ANS");
}

// The pack replaces only a file the user may write, as packview refuses to write over a
// read-only one.
void refuseUnwritableOutput(const std::string& output) {
    struct stat st {};
    if (::stat(output.c_str(), &st) != 0) return;
    if (!S_ISREG(st.st_mode)) fail(output + ": " + platform::notAFile(st.st_mode));
    if ((st.st_mode & S_IWUSR) == 0 || ::access(output.c_str(), W_OK) != 0)
        fail(output + ": the pack is read-only; it was not changed");
}

// Streams one file into the pack, scrambled chunk by chunk as the reader cuts it.
std::string copyScrambled(const Source& s, const std::string& key, int out) {
    int in = ::open(s.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return systemText(s.path);
    uint8_t chunk[ChunkSize];
    int64_t copied = 0;
    std::string problem;
    for (;;) {
        size_t got = 0;
        while (got < ChunkSize) {
            ssize_t n = ::read(in, chunk + got, ChunkSize - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                problem = systemText(s.path);
                break;
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        if (!problem.empty() || got == 0) break;
        copied += static_cast<int64_t>(got);
        if (copied > s.size) break;
        scrambleChunk(std::span(chunk, got), key);
        if (platform::writeAll(out, std::string_view(reinterpret_cast<const char*>(chunk), got)) != 0) {
            problem = systemText("writing the pack");
            break;
        }
        if (got < ChunkSize) break;
    }
    ::close(in);
    if (problem.empty() && copied != s.size) problem = s.path + " changed while it was read";
    return problem;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output = PackFileName;
    std::string key = "VeldraKit";
    std::string header = "VELDRA compiled pack: view it with packview.\r\n";
    int endHotKey = 0;
    std::vector<Source> sources;
    if (auto done = platform::helpOrVersion(argc, argv, "packmake", usageText)) return *done;
    // Past a file-size limit a write fails with EFBIG, reported as a full disk is.
    std::signal(SIGXFSZ, SIG_IGN);

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(usageText, stdout);
            return 0;
        }
        if (arg == "-o" || arg == "-k" || arg == "-t" || arg == "-T" || arg == "-x") {
            if (i + 1 >= argc) usage(arg + " needs a value");
            std::string value = argv[++i];
            if (arg == "-o") output = value;
            if (arg == "-k") key = value;
            if (arg == "-t") header = value;
            if (arg == "-T") header = readWholeFile(value);
            if (arg == "-x") {
                uint8_t code = 0;
                if (!parseKeyCode(value[0] == '#' ? value : "#" + value, code))
                    usage("-x takes a key code from 0 to 255");
                endHotKey = code;
            }
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-' && arg.find(':') == std::string::npos) usage("unknown option " + arg);
        sources.push_back(parseEntry(arg));
    }

    if (sources.empty()) usage("no entries given");
    if (sources.size() > static_cast<size_t>(MaxEntries))
        fail("a pack holds at most 24 entries, " + std::to_string(sources.size()) + " given");
    // One key calls up one screen: a key given twice is a slip the pack would keep unseen.
    for (size_t i = 0; i < sources.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (sources[j].hotKey == sources[i].hotKey)
                fail("the hot key " + keyText(sources[i].hotKey) + " is given twice, to " + sources[j].path + " and " +
                     sources[i].path);
    refuseSameFileNames(sources);
    if (header.find(static_cast<char>(Delimiter)) != std::string::npos)
        fail("the header text may not hold the byte 0x1A (it ends the header)");
    if (key.find(static_cast<char>(Delimiter)) != std::string::npos)
        fail("the key text may not hold the byte 0x1A (it ends the key)");
    if (key.size() > MaxKeyLength) fail("the key text is over 255 bytes");

    std::vector<PackEntry> records;
    int64_t offset = 0;
    for (Source& s : sources) {
        struct stat st {};
        if (::stat(s.path.c_str(), &st) != 0) fail(systemText(s.path));
        if (!S_ISREG(st.st_mode)) fail(s.path + ": " + platform::notAFile(st.st_mode));
        s.size = st.st_size;
        if (offset + s.size > std::numeric_limits<int32_t>::max())
            fail("the screens together pass the 2 GB a pack can hold, at " + s.path);
        records.push_back(makeEntry(s.name, s.hotKey, static_cast<int32_t>(offset), static_cast<int32_t>(s.size)));
        offset += s.size;
    }

    refuseUnwritableOutput(output);

    // An ending signal removes the temporary pack; it is noted before a signal can come.
    platform::removeTempFilesAtEndingSignals();
    std::string temp;
    int slot = -1;
    int out = platform::createNotedTempBeside(output, temp, slot);
    if (out < 0) fail(systemText(output));

    std::string head = packHead(header, key, records, static_cast<uint8_t>(endHotKey));
    std::string problem;
    if (platform::writeAll(out, head) != 0) problem = systemText("writing the pack");
    for (const Source& s : sources) {
        if (!problem.empty()) break;
        problem = copyScrambled(s, key, out);
    }
    if (::close(out) != 0 && problem.empty()) problem = systemText("writing the pack");
    if (problem.empty() && ::rename(temp.c_str(), output.c_str()) != 0) problem = systemText(output);
    if (!problem.empty()) {
        ::unlink(temp.c_str());
        platform::forgetTempFile(slot);
        fail(problem + "; " + output + " was not changed");
    }
    platform::forgetTempFile(slot);
    std::printf("%s: %zu entr%s, key of %zu bytes\n", output.c_str(), sources.size(),
                sources.size() == 1 ? "y" : "ies", key.size());
    return 0;
}
