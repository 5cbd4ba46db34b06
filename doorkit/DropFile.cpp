/*
 * Turns a board's drop file into an opened door. readDropFile picks the format from the file's
 * name, reads the file within a size limit and hands the text to parseDropFile, which checks the
 * line count and runs that format's parser over a Reader. dropFileChannel then works out how the
 * caller is reached, and initDoorFromDropFile registers that channel and starts the door. Parsing
 * fills a fresh DropFile that is copied out only on success, so a failure leaves the record passed
 * in as it was and puts a message in error.
 */
#include "DropFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "Ascii.h"
#include "DoorSession.h"
#include "DosFiles.h"
#include "HostFiles.h"
#include "LinkHost.h"

namespace doorkit {

namespace {

// A drop file is a few hundred bytes; anything this big is not one.
constexpr off_t MaxFileSize = 64 * 1024;
// Used when there is a channel but the drop file gives speed 0: initDoor takes a baud rate of 0 as
// a local door and would not open the link.
constexpr int32_t SpeedForZero = 38400;

// The result is a view into the same text, which must outlive it.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Takes blanks around the number, one sign and up to ten digits, then checks the range. value is
// written only on success, so what it held before survives a failure. Ten digits cannot overflow
// v, but low and high must lie within int32_t for the final cast to keep the number.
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

// "COM1", "COM1:", any case; COM0 is the board's own console.
bool comPort(std::string_view text, int32_t& port) {
    std::string_view s = trimmed(text);
    if (!s.empty() && s.back() == ':') s.remove_suffix(1);
    if (s.size() < 4 || !platform::equalsIgnoringCase(s.substr(0, 3), "COM")) return false;
    // number alone would also take a sign or a blank after COM, so the first character there must
    // be a digit as well: COM+1 sets port and is still refused. The size check above makes s[3]
    // valid.
    return number(s.substr(3), 0, 255, port) && s[3] >= '0' && s[3] <= '9';
}

// Shown in a message: printable, and short enough for one line.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    // Read as unsigned, bytes from 128 up pass unchanged; as negative chars they would count as
    // below 32 and become question marks.
    for (unsigned char c : text.substr(0, 40)) out += c < 32 || c == 127 ? '?' : char(c);
    return out + (text.size() > 40 ? "...\"" : "\"");
}

// CR, LF and the pair CR LF each end one line. A last line without an end is kept, and an end at
// the very end of the text adds no empty line: "a", CR LF, CR LF, "b" gives a, an empty line and
// b. The views point into text.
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

// The lines of one format, each with the name of its field for the messages.
struct Layout {
    std::size_t required;  // lines a file must have; the rest are optional or the board's own
    const char* needs;     // says so in a message
    // Reader indexes this without a check, so it needs a name for each line a parser may call bad,
    // optional ones included.
    std::vector<const char*> fields;
};

const Layout door32Layout{11, "a DOOR32.SYS has 11 lines",
                          {"comm type", "comm handle", "speed", "board name", "user record", "real name", "alias",
                           "security level", "minutes left", "emulation", "node number"}};

// Only the fields the door uses are read; the others are named for the "ends after" message.
const Layout doorSysLayout{20, "a DOOR.SYS has at least 20 lines",
                           {"port", "speed", "data bits", "node number", "locked speed", "screen display",
                            "printer", "page bell", "caller alarm", "caller's name", "calling from", "home phone",
                            "data phone", "password", "security level", "times on", "last call", "seconds left",
                            "minutes left", "graphics mode", "screen length"}};

const Layout dorInfoLayout{13, "a DORINFO#.DEF has 13 lines",
                           {"board name", "operator's first name", "operator's last name", "port", "speed",
                            "reserved", "caller's first name", "caller's last name", "calling from", "graphics mode",
                            "security level", "minutes left", "end"}};

// Gives a parser the lines by number and words its errors. It keeps views and references only, so
// the text, the layout and the error string must outlive it. operator[] does not check its line:
// complete must have succeeded first, and a line past the required ones needs has.
class Reader {
public:
    Reader(std::string_view text, const Layout& layout, std::string& error)
        : lines_(splitLines(text)), layout_(layout), error_(error) {}

    bool complete() {
        if (lines_.size() >= layout_.required) return true;
        std::string needs = layout_.needs;
        error_ = lines_.empty() ? "empty; " + needs
                                : "ends after line " + std::to_string(lines_.size()) + " (" +
                                      layout_.fields[lines_.size() - 1] + "); " + needs;
        return false;
    }
    bool has(std::size_t line) const { return line <= lines_.size(); }
    std::string_view operator[](std::size_t line) const { return lines_[line - 1]; }
    // Line numbers count from 1, as the boards' documents do.
    bool bad(std::size_t line, const std::string& why) {
        error_ = "line " + std::to_string(line) + " (" + layout_.fields[line - 1] + "): " + quoted((*this)[line]) +
                 " " + why;
        // The constant false lets a parser set the message and fail in one return statement.
        return false;
    }

private:
    std::vector<std::string_view> lines_;
    const Layout& layout_;
    std::string& error_;
};

bool parseDoor32(Reader& in, DropFile& d) {
    int32_t value = 0;
    if (!number(in[1], 0, 2, value)) return in.bad(1, "is not 0 (local), 1 (serial) or 2 (telnet)");
    d.commType = CommType(value);
    if (!number(in[2], -1, INT32_MAX, d.handle)) return in.bad(2, "is not a descriptor number or -1");
    if (!number(in[3], 0, INT32_MAX, d.baudRate)) return in.bad(3, "is not a speed");
    d.boardName = trimmed(in[4]);
    if (!number(in[5], INT32_MIN, INT32_MAX, d.userRecord)) return in.bad(5, "is not a number");
    d.realName = trimmed(in[6]);
    d.alias = trimmed(in[7]);
    if (!number(in[8], INT32_MIN, INT32_MAX, d.securityLevel)) return in.bad(8, "is not a number");
    if (!number(in[9], 0, INT32_MAX, d.minutesLeft)) return in.bad(9, "is not a number of minutes");
    // 3 (RIP) and 4 (later graphics) terminals all take ANSI.
    if (!number(in[10], 0, 4, value)) return in.bad(10, "is not 0 (ASCII), 1 (ANSI), 2 (AVATAR), 3 or 4");
    d.emulation = value == 0 ? EmulationMode::Plain : value == 2 ? EmulationMode::Avatar : EmulationMode::Ansi;
    if (!number(in[11], 0, 255, d.nodeNumber)) return in.bad(11, "is not a node number (0 to 255)");
    return true;
}

// Neither of the older formats names a descriptor: a caller on a port is on the channel
// DOOR_COM<port> names, or on our standard input and output.
void setPort(DropFile& d, int32_t port) {
    d.commType = port == 0 ? CommType::Local : CommType::Serial;
    // Port 0 becomes 1, the lowest port initDoor keeps.
    d.comPort = port == 0 ? 1 : port;
    // A negative handle makes dropFileChannel choose stdio for a caller on a port.
    d.handle = -1;
}

bool parseDoorSys(Reader& in, DropFile& d) {
    int32_t port = 0;
    if (!comPort(in[1], port)) return in.bad(1, "is not a port (COM0: for a local caller, COM1: and on)");
    setPort(d, port);
    if (!number(in[2], 0, INT32_MAX, d.baudRate)) return in.bad(2, "is not a speed");
    if (!number(in[4], 0, 255, d.nodeNumber)) return in.bad(4, "is not a node number (0 to 255)");
    d.realName = trimmed(in[10]);
    d.alias = d.realName;
    // Boards fill one of the two or both; the seconds are the finer count.
    bool seconds = !trimmed(in[18]).empty(), minutes = !trimmed(in[19]).empty();
    // Either count may be blank if the other is filled, but a filled one that is no number fails
    // the file even when the other is good.
    if (seconds && !number(in[18], 0, INT32_MAX, d.secondsLeft)) return in.bad(18, "is not a number of seconds");
    if (minutes && !number(in[19], 0, INT32_MAX, d.minutesLeft)) return in.bad(19, "is not a number of minutes");
    if (!seconds && !minutes) return in.bad(19, "is empty, and so are the seconds left on line 18");
    // Rounded down: 150 seconds give 2 minutes. The caller still gets all 150, because
    // initDoorFromDropFile prefers the seconds.
    if (!minutes) d.minutesLeft = d.secondsLeft / 60;
    std::string_view mode = trimmed(in[20]);
    if (platform::equalsIgnoringCase(mode, "GR")) d.emulation = EmulationMode::Ansi;
    else if (platform::equalsIgnoringCase(mode, "NG") || platform::equalsIgnoringCase(mode, "7E")) d.emulation = EmulationMode::Plain;
    else return in.bad(20, "is not GR (ANSI), NG (ASCII) or 7E (ASCII, 7 bits)");
    // This line lies past the 20 that complete guarantees, so has must be asked before it is
    // indexed. Once present it must hold a number; a blank one is refused.
    if (in.has(21) && !number(in[21], 0, 255, d.screenLength)) return in.bad(21, "is not a count of rows (0 to 255)");
    return true;
}

bool parseDorInfo(Reader& in, DropFile& d) {
    d.boardName = trimmed(in[1]);
    int32_t port = 0;
    if (!comPort(in[4], port)) return in.bad(4, "is not a port (COM0 for a local caller, COM1 and on)");
    setPort(d, port);
    // "2400 BAUD,N,8,1": the speed leads.
    std::string_view speed = trimmed(in[5]);
    // Splits where the digits end: "2400 BAUD,N,8,1" gives 2400 and a rest that starts with a
    // blank, while 2400X is refused for its X. A line without leading digits leaves number an
    // empty text, which fails.
    std::size_t digits = speed.find_first_not_of("0123456789");
    std::string_view rest = digits == std::string_view::npos ? "" : speed.substr(digits);
    if (!number(speed.substr(0, digits), 0, INT32_MAX, d.baudRate) || !(rest.empty() || rest[0] == ' ' || rest[0] == ','))
        return in.bad(5, "does not begin with a speed (as in 2400 BAUD,N,8,1)");
    std::string_view first = trimmed(in[7]), last = trimmed(in[8]);
    // The space goes in only between two names, so a caller with just one gets no stray blank.
    d.realName = std::string(first) + (first.empty() || last.empty() ? "" : " ") + std::string(last);
    d.alias = d.realName;
    int32_t value = 0;
    // Boards write 1 or 2 for ANSI alike (some mean AVATAR by 2, and an AVATAR terminal
    // takes ANSI too, but an ANSI terminal breaks on AVATAR): only DOOR32.SYS names AVATAR.
    if (!number(in[10], 0, 2, value)) return in.bad(10, "is not 0 (ASCII), 1 or 2 (ANSI)");
    d.emulation = value == 0 ? EmulationMode::Plain : EmulationMode::Ansi;
    if (!number(in[12], 0, INT32_MAX, d.minutesLeft)) return in.bad(12, "is not a number of minutes");
    return true;
}

}  // namespace

// Judges only what follows the last slash, in any case; without a slash, npos + 1 is 0 and the
// whole path is the name. node stays 0 except for the DORINFO names: DORINFO3.DEF gives 3 and
// DORINFO.DEF gives 1.
bool dropFormatOfName(std::string_view path, DropFormat& format, int32_t& node) {
    std::string_view name = path.substr(path.rfind('/') + 1);
    node = 0;
    if (platform::equalsIgnoringCase(name, "DOOR32.SYS")) format = DropFormat::Door32;
    else if (platform::equalsIgnoringCase(name, "DOOR.SYS")) format = DropFormat::DoorSys;
    else if (name.size() >= 11 && platform::equalsIgnoringCase(name.substr(0, 7), "DORINFO") &&
             platform::equalsIgnoringCase(name.substr(name.size() - 4), ".DEF")) {
        // DORINFO and .DEF take 11 characters together, so the 13 of DORINFO12.DEF leave the two
        // digits 12.
        std::string_view digits = name.substr(7, name.size() - 11);
        // Rules out the sign and blanks that number would accept, and a leading zero: DORINFO1.DEF
        // is a drop file name, DORINFO01.DEF is not.
        bool plain = digits.find_first_not_of("0123456789") == digits.npos && (digits.empty() || digits[0] != '0');
        if (!plain) return false;
        if (digits.empty()) node = 1;
        else if (!number(digits, 1, 255, node)) return false;  // sets node only when it fits
        format = DropFormat::DorInfo;
    } else {
        return false;
    }
    return true;
}

bool parseDropFile(std::string_view text, DropFile& drop, std::string& error) {
    return parseDropFile(text, DropFormat::Door32, drop, error);
}

bool parseDropFile(std::string_view text, DropFormat format, DropFile& drop, std::string& error) {
    const Layout& layout = format == DropFormat::Door32    ? door32Layout
                           : format == DropFormat::DoorSys ? doorSysLayout
                                                           : dorInfoLayout;
    Reader in(text, layout, error);
    if (!in.complete()) return false;
    DropFile d;
    // DORINFO has no node line, so the number readDropFile took from the file's name must be
    // carried into the fresh record; the other two parsers overwrite it.
    d.nodeNumber = drop.nodeNumber;
    bool ok = format == DropFormat::Door32    ? parseDoor32(in, d)
              : format == DropFormat::DoorSys ? parseDoorSys(in, d)
                                              : parseDorInfo(in, d);
    if (ok) drop = d;
    return ok;
}

bool readDropFile(const std::string& path, DropFile& drop, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = "drop file " + path + ": " + why;
        return false;
    };
    DropFormat format{};
    int32_t node = 0;
    if (!dropFormatOfName(path, format, node))
        return fail("not a name the door reads (DOOR32.SYS, DOOR.SYS, DORINFO1.DEF to DORINFO9.DEF, DORINFOn.DEF)");
    unsigned refused = 0;
    int fd = platform::openRegular(path, O_RDONLY, 0, &refused);
    if (fd < 0) return fail(refused ? platform::notAFile(refused) : std::strerror(errno));
    struct stat info{};
    if (::fstat(fd, &info) != 0) {
        // close may change errno, so the reason is kept before it.
        int err = errno;
        ::close(fd);
        return fail(std::strerror(err));
    }
    // An early refusal by the reported size. The file may still grow afterwards, so the read below
    // keeps a limit of its own.
    if (info.st_size > MaxFileSize) {
        ::close(fd);
        return fail("too large for a drop file");
    }
    // One byte over the limit tells the two cases apart: a file of exactly 65536 bytes leaves the
    // last byte unused and passes, a longer one fills the buffer.
    std::string text(std::size_t(MaxFileSize) + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        // A read may bring less than was asked for, so each one continues behind the bytes already
        // held.
        ssize_t got = ::read(fd, text.data() + have, text.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int err = errno;
            ::close(fd);
            return fail(std::strerror(err));
        }
        // The count is added inside the condition: 0 bytes is the end of the file, and a full
        // buffer ends the loop before read is asked for nothing.
        if (got == 0 || (have += std::size_t(got)) == text.size()) break;
    }
    ::close(fd);
    if (have > std::size_t(MaxFileSize)) return fail("too large for a drop file");
    text.resize(have);
    DropFile d;
    if (node > 0) d.nodeNumber = node;
    std::string why;
    // why takes the bare message, and fail then puts the path in front of it.
    if (!parseDropFile(text, format, d, why)) return fail(why);
    drop = d;
    return true;
}

namespace {

// Has no word for a socket, since dropFileChannel asks only about descriptors that are not one.
std::string_view kindOf(unsigned mode) {
    return S_ISFIFO(mode) ? "a pipe" : S_ISREG(mode) ? "a file" : S_ISDIR(mode) ? "a folder"
         : S_ISCHR(mode) || S_ISBLK(mode) ? "a device" : "something else";
}

}  // namespace

// True with an empty channel means a local door. A connectPort above 0 wins over whatever the drop
// file says, a local caller included. False is left for an open descriptor of a kind that cannot
// carry the caller.
bool dropFileChannel(const DropFile& drop, int connectPort, std::string& channel, std::string& error) {
    channel.clear();
    if (connectPort > 0) {
        channel = "connect:" + std::to_string(connectPort);
        return true;
    }
    if (drop.commType == CommType::Local) return true;
    int fd = drop.handle;
    // A terminal on our own standard descriptors is the board's pty: the caller is on stdio.
    if (fd < 0 || ::fcntl(fd, F_GETFD) == -1 || (fd <= 2 && ::isatty(fd))) {
        // Also the answer for a handle of -1 and for a number that is not an open descriptor in
        // this process, where F_GETFD fails.
        channel = "stdio";
        return true;
    }
    // Telnet on a pipe or a file would talk to nobody until the inactivity limit; a serial
    // line's descriptor may also be its terminal.
    struct stat info{};
    bool line = drop.commType == CommType::Serial && ::isatty(fd);
    if (::fstat(fd, &info) == 0 && !S_ISSOCK(info.st_mode) && !line) {
        error = "line 2 (comm handle): descriptor " + std::to_string(fd) + " is " + std::string(kindOf(info.st_mode)) +
                ", not a socket";
        return false;
    }
    // Descriptor 5 becomes telnet:5 for a telnet caller and socket:5 for a serial one.
    channel = (drop.commType == CommType::Telnet ? "telnet:" : "socket:") + std::to_string(fd);
    return true;
}

// Expects the channel dropFileChannel gave for the same drop. An empty one leaves speed at 0,
// which opens a local door whatever speed the file names.
void initDoorFromDropFile(const DropFile& drop, const std::string& channel, uint8_t statusRow) {
    int32_t speed = 0;
    if (!channel.empty()) {
        // Must come before initDoor, which opens the link on this port.
        setDefaultChannel(drop.comPort, channel);
        speed = drop.baudRate > 0 ? drop.baudRate : SpeedForZero;
    }
    // Seconds count before minutes when they are there. The product needs 64 bits, as the largest
    // minutes accepted times 60 would overflow an int32_t; the call below caps it, and
    // startCallerWatch cuts a long limit further.
    int64_t seconds = drop.secondsLeft >= 0 ? drop.secondsLeft : int64_t(drop.minutesLeft) * 60;
    initDoor(drop.comPort, speed, drop.realName, drop.alias, seconds > INT32_MAX ? INT32_MAX : int32_t(seconds), drop.emulation,
             statusRow);
    // The file's name and the parsers hold a node they read to 255 at most, so it fits the byte.
    door().nodeNumber = uint8_t(drop.nodeNumber);
}

}  // namespace doorkit
