#include "DropFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "DoorSession.h"
#include "LinkHost.h"

namespace doorkit {

namespace {

constexpr std::size_t FieldCount = 11;
// A drop file is a few hundred bytes; anything this big is not one.
constexpr off_t MaxFileSize = 64 * 1024;
constexpr int32_t SpeedForZero = 38400;

constexpr const char* fieldNames[FieldCount] = {
    "comm type", "comm handle", "speed", "board name", "user record", "real name",
    "alias", "security level", "minutes left", "emulation", "node number",
};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool number(std::string_view text, int64_t low, int64_t high, int32_t& value) {
    std::string_view s = trimmed(text);
    bool negative = !s.empty() && s.front() == '-';
    if (negative || (!s.empty() && s.front() == '+')) s.remove_prefix(1);
    if (s.empty() || s.size() > 10) return false;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    if (v < low || v > high) return false;
    value = int32_t(v);
    return true;
}

// Shown in a message: printable, and short enough for one line.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text.substr(0, 40)) out += c < 32 || c == 127 ? '?' : char(c);
    return out + (text.size() > 40 ? "...\"" : "\"");
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

bool parseDropFile(std::string_view text, DropFile& drop, std::string& error) {
    std::vector<std::string_view> lines = splitLines(text);
    if (lines.size() < FieldCount) {
        error = lines.empty() ? std::string("empty; a DOOR32.SYS has 11 lines")
                              : "ends after line " + std::to_string(lines.size()) + " (" +
                                    fieldNames[lines.size() - 1] + "); a DOOR32.SYS has 11 lines";
        return false;
    }
    DropFile d;
    auto bad = [&](std::size_t line, const std::string& why) {
        error = "line " + std::to_string(line + 1) + " (" + fieldNames[line] + "): " + why;
        return false;
    };
    int32_t value = 0;
    if (!number(lines[0], 0, 2, value)) return bad(0, quoted(lines[0]) + " is not 0 (local), 1 (serial) or 2 (telnet)");
    d.commType = CommType(value);
    if (!number(lines[1], -1, INT32_MAX, d.handle)) return bad(1, quoted(lines[1]) + " is not a descriptor number or -1");
    if (!number(lines[2], 0, INT32_MAX, d.baudRate)) return bad(2, quoted(lines[2]) + " is not a speed");
    d.boardName = trimmed(lines[3]);
    if (!number(lines[4], INT32_MIN, INT32_MAX, d.userRecord)) return bad(4, quoted(lines[4]) + " is not a number");
    d.realName = trimmed(lines[5]);
    d.alias = trimmed(lines[6]);
    if (!number(lines[7], INT32_MIN, INT32_MAX, d.securityLevel)) return bad(7, quoted(lines[7]) + " is not a number");
    if (!number(lines[8], 0, INT32_MAX, d.minutesLeft)) return bad(8, quoted(lines[8]) + " is not a count of minutes");
    // 3 (RIP) and 4 (later graphics) terminals all take ANSI.
    if (!number(lines[9], 0, 4, value))
        return bad(9, quoted(lines[9]) + " is not 0 (ASCII), 1 (ANSI), 2 (AVATAR), 3 or 4");
    d.emulation = value == 0 ? EmulationMode::Plain : value == 2 ? EmulationMode::Avatar : EmulationMode::Ansi;
    if (!number(lines[10], 0, 255, d.nodeNumber)) return bad(10, quoted(lines[10]) + " is not a node number (0 to 255)");
    drop = d;
    return true;
}

bool readDropFile(const std::string& path, DropFile& drop, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = "drop file " + path + ": " + why;
        return false;
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(info.st_mode) ? "is a directory" : "is not a regular file");
    }
    if (info.st_size > MaxFileSize) {
        ::close(fd);
        return fail("too large for a DOOR32.SYS");
    }
    std::string text(std::size_t(MaxFileSize) + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        ssize_t got = ::read(fd, text.data() + have, text.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int err = errno;
            ::close(fd);
            return fail(std::strerror(err));
        }
        if (got == 0 || (have += std::size_t(got)) == text.size()) break;
    }
    ::close(fd);
    if (have > std::size_t(MaxFileSize)) return fail("too large for a DOOR32.SYS");
    text.resize(have);
    std::string why;
    if (!parseDropFile(text, drop, why)) return fail(why);
    return true;
}

std::string dropFileChannel(const DropFile& drop, int connectPort) {
    if (connectPort > 0) return "connect:" + std::to_string(connectPort);
    if (drop.commType == CommType::Local) return "";
    int fd = drop.handle;
    // A terminal on our own standard descriptors is the board's pty: the caller is on stdio.
    if (fd < 0 || ::fcntl(fd, F_GETFD) == -1 || (fd <= 2 && ::isatty(fd))) return "stdio";
    return (drop.commType == CommType::Telnet ? "telnet:" : "socket:") + std::to_string(fd);
}

void initDoorFromDropFile(const DropFile& drop, const std::string& channel, uint8_t statusRow) {
    int32_t speed = 0;
    if (!channel.empty()) {
        setDefaultChannel(1, channel);
        speed = drop.baudRate > 0 ? drop.baudRate : SpeedForZero;
    }
    int64_t seconds = int64_t(drop.minutesLeft) * 60;
    initDoor(1, speed, drop.realName, drop.alias, seconds > INT32_MAX ? INT32_MAX : int32_t(seconds), drop.emulation,
             statusRow);
    door().nodeNumber = uint8_t(drop.nodeNumber);
}

}  // namespace doorkit
