// Drop files as boards write them (DOOR32.SYS, DOOR.SYS, DORINFO#.DEF): their fields, their
// faults, and the channel they lead to.
#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DropFile.h"
#include "ScratchDir.h"
#include "door_testing.h"

using namespace doorkit;
using doorkit::testing::fakeChannel;
using doorkit::testing::runDoorProgram;

namespace {

// In order: comm type, handle, speed, board, user record, real name, alias, security level,
// minutes, emulation and node. Several tests below parse this text or cut it short, so a new value
// here changes what they expect. Its last line is "3" with CR LF, three characters, which is the
// piece the cut-off case removes.
const std::string good =
    "2\r\n7\r\n38400\r\nHarbour BBS 2.1\r\n42\r\nAnn Caller\r\nannie\r\n100\r\n45\r\n1\r\n3\r\n";

using Changes = std::initializer_list<std::pair<std::size_t, const char*>>;

// Lines as the boards' documents lay them out, joined with CR LF; changed gives some of
// them other values first, by line number.
std::string crlf(std::vector<std::string> lines, Changes changed = {}) {
    // Line numbers count from 1, hence the minus 1. The at() throws for a line the list does not
    // have, so a wrong number in a test fails loudly and does not write out of bounds.
    for (auto [line, value] : changed) lines.at(line - 1) = value;
    std::string text;
    // The last line gets its CR LF too, and the cases that trim characters off the end count on
    // it.
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

// Calls parseDropFile without a format, which reads the DOOR32.SYS layout. The texts differ in
// their line ends and in the values at the edge of each choice, and all of them must be accepted.
TEST(DropFile, Fields) {
    struct Case {
        const char* name;
        std::string text;
        CommType comm;
        int32_t handle, speed;
        const char* board;
        const char* real;
        const char* alias;
        int32_t minutes;
        EmulationMode emulation;
        int32_t node;
    };
    const auto Ansi = EmulationMode::Ansi;
    const Case cases[] = {
        {"CR LF", good, CommType::Telnet, 7, 38400, "Harbour BBS 2.1", "Ann Caller", "annie", 45, Ansi, 3},
        {"LF, spaces around, no end on the last line, the board's own lines after it",
         "0\n-1\n 0 \nB\n1\n  Bo Local \nbo\n10\n60\n 2\n1\nextra\nmore\n", CommType::Local, -1, 0, "B", "Bo Local",
         "bo", 60, EmulationMode::Avatar, 1},
        {"ASCII caller on a serial line", "1\n4\n2400\nB\n1\nC\nc\n1\n0\n0\n0", CommType::Serial, 4, 2400, "B", "C",
         "c", 0, EmulationMode::Plain, 0},
        {"RIP and later graphics take ANSI", "2\n5\n0\nB\n1\nC\nc\n1\n9\n3\n2\n", CommType::Telnet, 5, 0, "B", "C",
         "c", 9, Ansi, 2},
        {"CR alone", "2\r5\r0\rB\r1\rC\rc\r1\r9\r4\r2\r", CommType::Telnet, 5, 0, "B", "C", "c", 9, Ansi, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DropFile d;
        std::string error;
        // A refused text leaves the record at its defaults, so the comparisons below would only
        // add noise. The assert stops the test here and shows the parser's message.
        ASSERT_TRUE(parseDropFile(c.text, d, error)) << error;
        EXPECT_EQ(d.commType, c.comm);
        EXPECT_EQ(d.handle, c.handle);
        EXPECT_EQ(d.baudRate, c.speed);
        EXPECT_EQ(d.boardName, c.board);
        EXPECT_EQ(d.realName, c.real);
        EXPECT_EQ(d.alias, c.alias);
        EXPECT_EQ(d.minutesLeft, c.minutes);
        EXPECT_EQ(d.emulation, c.emulation);
        EXPECT_EQ(d.nodeNumber, c.node);
    }
}

TEST(DropFile, Faults) {
    // A valid text with one line replaced, so the message can come from that line alone.
    auto withLine = [](std::size_t line, const char* value) {
        return crlf({"2", "7", "38400", "B", "42", "Ann", "annie", "100", "45", "1", "3"}, {{line, value}});
    };
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "empty; a DOOR32.SYS has 11 lines"},
        {"\r\n\r\n", "ends after line 2 (comm handle); a DOOR32.SYS has 11 lines"},
        {good.substr(0, good.size() - 3), "ends after line 10 (emulation); a DOOR32.SYS has 11 lines"},
        {withLine(1, "3"), "line 1 (comm type): \"3\" is not 0 (local), 1 (serial) or 2 (telnet)"},
        {withLine(1, ""), "line 1 (comm type): \"\" is not 0 (local), 1 (serial) or 2 (telnet)"},
        {withLine(2, "-2"), "line 2 (comm handle): \"-2\" is not a descriptor number or -1"},
        {withLine(2, "99999999999"), "line 2 (comm handle): \"99999999999\" is not a descriptor number or -1"},
        {withLine(3, "fast"), "line 3 (speed): \"fast\" is not a speed"},
        {withLine(5, "4 2"), "line 5 (user record): \"4 2\" is not a number"},
        {withLine(8, "\x1b[2J"), "line 8 (security level): \"?[2J\" is not a number"},
        {withLine(9, "-1"), "line 9 (minutes left): \"-1\" is not a number of minutes"},
        {withLine(10, "5"), "line 10 (emulation): \"5\" is not 0 (ASCII), 1 (ANSI), 2 (AVATAR), 3 or 4"},
        {withLine(11, "256"), "line 11 (node number): \"256\" is not a node number (0 to 255)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        DropFile d;
        d.realName = "untouched";
        std::string error;
        EXPECT_FALSE(parseDropFile(c.text, d, error));
        // The whole message is compared, so its wording, line number and quoted value are all
        // fixed by this table. A change to a message in the parser needs the same change here.
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(d.realName, "untouched");
    }
}

// The 52 lines of the long form; the short form is its first 21.
std::vector<std::string> doorSysLines() {
    return {"COM2:", "19200", "8", "4", "38400", "Y", "N", "Y", "Y", "Ann Caller", "Harbour Town", "555 0100",
            "555 0101", "", "100", "12", "12/30/26", "2700", "45", "GR", "24", "N", "1,2", "1", "01/01/99", "42",
            "Z", "0", "0", "0", "999999", "01/01/70", "C:\\BBS\\MAIN", "C:\\BBS\\GEN", "Sysop", "annie",
            "00:00", "Y", "N", "Y", "7", "0", "01/01/99", "12:00", "12:30", "32768", "0", "0", "0", "", "0", "0"};
}

// Makes a DOOR.SYS of the first count lines and then applies the changes. With 20 lines the
// graphics mode is the last one and there is no screen length; with 19 the text is too short to be
// taken.
std::string doorSys(std::size_t count, Changes changed = {}) {
    std::vector<std::string> lines = doorSysLines();
    // The cut comes before the changes, so changing a line past count throws in crlf. A count
    // above 52 would add empty lines.
    lines.resize(count);
    return crlf(lines, changed);
}

const std::string dorInfo = crlf({"Harbour BBS", "Sam", "Sysop", "COM1", "2400 BAUD,N,8,1", " 0", "Ann", "Caller",
                                  "Harbour Town", "1", "100", "45", "-1"});

// Both formats must fill the same record as DOOR32.SYS does, with -1 for a count of seconds that
// is not given and 0 for rows that are not given.
TEST(DropFile, OlderFormatsFields) {
    struct Case {
        const char* name;
        DropFormat format;
        std::string text;
        CommType comm;
        int32_t port, speed;
        const char* real;
        int32_t minutes, seconds;
        EmulationMode emulation;
        int32_t node, rows;
    };
    const auto Ansi = EmulationMode::Ansi, Plain = EmulationMode::Plain;
    const Case cases[] = {
        {"DOOR.SYS, 52 lines", DropFormat::DoorSys, doorSys(52), CommType::Serial, 2, 19200, "Ann Caller", 45, 2700,
         Ansi, 4, 24},
        {"DOOR.SYS, the short form", DropFormat::DoorSys, doorSys(20), CommType::Serial, 2, 19200, "Ann Caller", 45,
         2700, Ansi, 4, 0},
        {"DOOR.SYS, a local caller in ASCII, LF ends, any case", DropFormat::DoorSys,
         "com0:\n0\n8\n1\nY\nY\nY\nY\nY\n Bo Local \nX\nX\nX\nX\n1\n1\nX\n600\n10\nng\n25\n", CommType::Local, 1, 0,
         "Bo Local", 10, 600, Plain, 1, 25},
        {"DOOR.SYS, minutes only", DropFormat::DoorSys, doorSys(21, {{1, "COM1"}, {18, ""}, {20, "7E"}}),
         CommType::Serial, 1, 19200, "Ann Caller", 45, -1, Plain, 4, 24},
        {"DOOR.SYS, seconds only", DropFormat::DoorSys, doorSys(21, {{18, "150"}, {19, " "}}), CommType::Serial, 2,
         19200, "Ann Caller", 2, 150, Ansi, 4, 24},
        {"DORINFO#.DEF", DropFormat::DorInfo, dorInfo, CommType::Serial, 1, 2400, "Ann Caller", 45, -1, Ansi, 7, 0},
        {"DORINFO#.DEF, local, graphics 2 is ANSI, one name, speed alone", DropFormat::DorInfo,
         crlf({"B", "S", "O", "COM0", "0", "0", "Bo", "", "X", "2", "1", "5", "0"}), CommType::Local, 1, 0, "Bo", 5, -1,
         Ansi, 7, 0},
        {"DORINFO#.DEF, ASCII, speed and comma", DropFormat::DorInfo,
         crlf({"B", "S", "O", "com3", "38400,N,8,1", "0", "Al", "Bo", "X", "0", "1", "0", "0"}), CommType::Serial, 3,
         38400, "Al Bo", 0, -1, Plain, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DropFile d;
        d.nodeNumber = 7;  // the name's, which only DORINFO#.DEF keeps
        std::string error;
        ASSERT_TRUE(parseDropFile(c.text, c.format, d, error)) << error;
        EXPECT_EQ(d.commType, c.comm);
        EXPECT_EQ(d.handle, -1) << "neither format names a descriptor";
        EXPECT_EQ(d.comPort, c.port);
        EXPECT_EQ(d.baudRate, c.speed);
        EXPECT_EQ(d.realName, c.real);
        EXPECT_EQ(d.alias, c.real);
        EXPECT_EQ(d.minutesLeft, c.minutes);
        EXPECT_EQ(d.secondsLeft, c.seconds);
        EXPECT_EQ(d.emulation, c.emulation);
        EXPECT_EQ(d.nodeNumber, c.node);
        EXPECT_EQ(d.screenLength, c.rows);
    }
    // The table has no column for the board's name, which a DORINFO#.DEF gives on its first line.
    DropFile d;
    std::string error;
    ASSERT_TRUE(parseDropFile(dorInfo, DropFormat::DorInfo, d, error));
    EXPECT_EQ(d.boardName, "Harbour BBS");
}

TEST(DropFile, OlderFormatsFaults) {
    // The same idea as withLine above, for the 13 lines of a DORINFO#.DEF: all valid but the one
    // replaced.
    auto dorInfoWith = [](std::size_t line, const char* value) {
        return crlf({"B", "S", "O", "COM1", "2400 BAUD,N,8,1", "0", "Ann", "C", "X", "1", "1", "45", "-1"},
                    {{line, value}});
    };
    const struct {
        DropFormat format;
        std::string text;
        const char* error;
    } cases[] = {
        {DropFormat::DoorSys, "", "empty; a DOOR.SYS has at least 20 lines"},
        {DropFormat::DoorSys, doorSys(19), "ends after line 19 (minutes left); a DOOR.SYS has at least 20 lines"},
        {DropFormat::DoorSys, doorSys(52, {{1, "COM"}}),
         "line 1 (port): \"COM\" is not a port (COM0: for a local caller, COM1: and on)"},
        {DropFormat::DoorSys, doorSys(52, {{1, "1"}}),
         "line 1 (port): \"1\" is not a port (COM0: for a local caller, COM1: and on)"},
        {DropFormat::DoorSys, doorSys(52, {{1, "COM-1:"}}),
         "line 1 (port): \"COM-1:\" is not a port (COM0: for a local caller, COM1: and on)"},
        {DropFormat::DoorSys, doorSys(52, {{2, "fast"}}), "line 2 (speed): \"fast\" is not a speed"},
        {DropFormat::DoorSys, doorSys(52, {{4, "300"}}), "line 4 (node number): \"300\" is not a node number (0 to 255)"},
        {DropFormat::DoorSys, doorSys(52, {{18, "-5"}}), "line 18 (seconds left): \"-5\" is not a number of seconds"},
        {DropFormat::DoorSys, doorSys(52, {{19, "1h"}}), "line 19 (minutes left): \"1h\" is not a number of minutes"},
        {DropFormat::DoorSys, doorSys(52, {{18, ""}, {19, ""}}),
         "line 19 (minutes left): \"\" is empty, and so are the seconds left on line 18"},
        {DropFormat::DoorSys, doorSys(52, {{20, "RIP"}}),
         "line 20 (graphics mode): \"RIP\" is not GR (ANSI), NG (ASCII) or 7E (ASCII, 7 bits)"},
        {DropFormat::DoorSys, doorSys(52, {{21, "tall"}}),
         "line 21 (screen length): \"tall\" is not a count of rows (0 to 255)"},
        {DropFormat::DorInfo, dorInfo.substr(0, dorInfo.size() - 4),
         "ends after line 12 (minutes left); a DORINFO#.DEF has 13 lines"},
        {DropFormat::DorInfo, dorInfoWith(4, "COM1:x"),
         "line 4 (port): \"COM1:x\" is not a port (COM0 for a local caller, COM1 and on)"},
        {DropFormat::DorInfo, dorInfoWith(5, "BAUD 2400"),
         "line 5 (speed): \"BAUD 2400\" does not begin with a speed (as in 2400 BAUD,N,8,1)"},
        {DropFormat::DorInfo, dorInfoWith(5, "2400BAUD"),
         "line 5 (speed): \"2400BAUD\" does not begin with a speed (as in 2400 BAUD,N,8,1)"},
        {DropFormat::DorInfo, dorInfoWith(10, "3"), "line 10 (graphics mode): \"3\" is not 0 (ASCII), 1 or 2 (ANSI)"},
        {DropFormat::DorInfo, dorInfoWith(12, "\x1b[2J"), "line 12 (minutes left): \"?[2J\" is not a number of minutes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        DropFile d;
        // As in Faults, a record that is refused must keep what it held, whichever format was
        // asked for.
        d.realName = "untouched";
        std::string error;
        EXPECT_FALSE(parseDropFile(c.text, c.format, d, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(d.realName, "untouched");
    }
}

TEST(DropFile, FormatByName) {
    // Only the last part of the path counts, without regard to case, so "/DOOR.SYS/x" is judged as
    // "x". The number in a DORINFO name must be 1 to 255 with no leading zero, and a name without
    // a number means node 1. The other two formats give node 0, as their node stands in the text.
    const struct {
        const char* path;
        bool known;
        DropFormat format;
        int32_t node;
    } cases[] = {
        {"DOOR32.SYS", true, DropFormat::Door32, 0},
        {"/bbs/node1/door32.sys", true, DropFormat::Door32, 0},
        {"Door.Sys", true, DropFormat::DoorSys, 0},
        {"DORINFO1.DEF", true, DropFormat::DorInfo, 1},
        {"dorinfo9.def", true, DropFormat::DorInfo, 9},
        {"DORINFO.DEF", true, DropFormat::DorInfo, 1},
        {"/n/DORINFO12.DEF", true, DropFormat::DorInfo, 12},
        {"DORINFO0.DEF", false, {}, 0},
        {"DORINFO01.DEF", false, {}, 0},
        {"DORINFO256.DEF", false, {}, 0},
        {"DORINFOx.DEF", false, {}, 0},
        {"DOOR32.SYS.bak", false, {}, 0},
        {"/DOOR.SYS/x", false, {}, 0},
        {"CHAIN.TXT", false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        DropFormat format = DropFormat::Door32;
        // No row expects -1, so a known name that gives node 0 shows that the call really wrote
        // it.
        int32_t node = -1;
        EXPECT_EQ(dropFormatOfName(c.path, format, node), c.known);
        // The format and node in the rows of unknown names are only fillers and are not compared.
        if (!c.known) continue;
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(node, c.node);
    }
}

TEST(DropFile, ReadingTheFile) {
    ScratchDir dir(ScratchDir::Stay);
    const std::string path = (dir / "DOOR32.SYS").string();
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before it is read. A named stream would have to be closed first.
    std::ofstream(path, std::ios::binary) << good;
    std::filesystem::create_directory(dir / "fifo");
    // A folder that bears the name of a drop file, to show that the name alone is not enough.
    std::filesystem::create_directory(dir / "DOOR.SYS");
    const std::string fifo = (dir / "fifo" / "DOOR32.SYS").string();
    // Nobody ever writes to this FIFO. An ordinary blocking open for reading would wait for a
    // writer, so a mistake here shows up as a test that hangs, not as a failed comparison.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The name selects the format, so files that share a name need folders of their own.
    for (const char* sub : {"big", "broken", "old", "node"}) std::filesystem::create_directory(dir / sub);
    const std::string big = (dir / "big" / "DOOR32.SYS").string();
    // The first eleven lines are valid and further lines are normally ignored, so only the size
    // can be the reason for refusing this one.
    std::ofstream(big, std::ios::binary) << good << std::string(70000, 'x');
    const std::string broken = (dir / "broken" / "DOOR.SYS").string();
    std::ofstream(broken, std::ios::binary) << doorSys(52, {{20, "ANSI"}});
    const std::string other = (dir / "CALLER.SYS").string();
    // Valid contents under a name that is not known: the name must decide, not what is inside.
    std::ofstream(other, std::ios::binary) << good;

    DropFile d;
    std::string error;
    ASSERT_TRUE(readDropFile(path, d, error)) << error;
    EXPECT_EQ(d.alias, "annie");

    // The name picks the layout; a DORINFOn.DEF's node is the one in its name.
    const std::string doorSysPath = (dir / "old" / "door.sys").string();
    std::ofstream(doorSysPath, std::ios::binary) << doorSys(52);
    ASSERT_TRUE(readDropFile(doorSysPath, d, error)) << error;
    EXPECT_EQ(d.realName, "Ann Caller");
    EXPECT_EQ(d.nodeNumber, 4);
    const std::string dorInfoPath = (dir / "node" / "DORINFO3.DEF").string();
    std::ofstream(dorInfoPath, std::ios::binary) << dorInfo;
    ASSERT_TRUE(readDropFile(dorInfoPath, d, error)) << error;
    EXPECT_EQ(d.realName, "Ann Caller");
    // The record still held 4 from the DOOR.SYS read just before, and the text has no node, so the
    // 3 can only come from the name DORINFO3.DEF.
    EXPECT_EQ(d.nodeNumber, 3);

    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {(dir / "old" / "DORINFO1.DEF").string(), ": No such file or directory"},
        {(dir / "DOOR.SYS").string(), ": is a folder, not a file"},
        {(dir / "fifo" / "DOOR32.SYS").string(), ": is a FIFO, not a file"},  // and no wait for a writer
        {big, ": too large for a drop file"},
        {broken, ": line 20 (graphics mode): \"ANSI\" is not GR (ANSI), NG (ASCII) or 7E (ASCII, 7 bits)"},
        {other, ": not a name the door reads (DOOR32.SYS, DOOR.SYS, DORINFO1.DEF to DORINFO9.DEF, DORINFOn.DEF)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(readDropFile(c.path, d, error));
        // Each message begins with the path that was asked for. For the broken file the parser's
        // own message follows, with its line number.
        EXPECT_EQ(error, "drop file " + c.path + c.error);
    }
}

TEST(DropFile, ChannelForTheCaller) {
    int pair[2], pipeEnds[2], master = -1, line = -1;
    // From here on the test makes one descriptor of each kind to be told apart: a socket, a pipe,
    // a terminal and a plain file.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_EQ(pipe(pipeEnds), 0);
    ASSERT_EQ(openpty(&master, &line, nullptr, nullptr, nullptr), 0);
    ScratchDir scratch(ScratchDir::Stay);
    std::ofstream(scratch / "file") << "x";
    int file = open((scratch / "file").c_str(), O_RDONLY);
    // Gives a number that was valid a moment ago and is now closed. It is made after the other
    // descriptors because the system hands out the lowest free number, so anything opened later
    // could take this one and turn the case into a different one.
    int closed = dup(pair[1]);
    close(closed);
    // The rows vary only the comm type and the handle; every other field keeps its default.
    auto drop = [](CommType comm, int32_t handle) {
        DropFile d;
        d.commType = comm;
        d.handle = handle;
        return d;
    };
    auto fd = [](int n) { return std::to_string(n); };
    // The order of precedence shows in the pipe, which is refused for a telnet caller but not
    // looked at when there is a port to connect back to or the caller is local. A handle of -1 or
    // one that is closed falls back to stdio, whereas an open descriptor of the wrong kind is an
    // error. A terminal is accepted for a serial caller and refused for a telnet caller.
    const struct {
        const char* name;
        DropFile drop;
        int port;
        std::string channel;  // or the message
        bool taken;
    } cases[] = {
        {"a telnet socket under its number", drop(CommType::Telnet, pair[0]), 0, "telnet:" + fd(pair[0]), true},
        {"a serial line's descriptor takes bytes as they are", drop(CommType::Serial, pair[0]), 0,
         "socket:" + fd(pair[0]), true},
        {"a serial line's terminal too", drop(CommType::Serial, line), 0, "socket:" + fd(line), true},
        {"-1: the caller is on our standard input and output", drop(CommType::Telnet, -1), 0, "stdio", true},
        {"a handle that is not open", drop(CommType::Telnet, closed), 0, "stdio", true},
        {"a port to connect back to wins", drop(CommType::Telnet, pipeEnds[1]), 2323, "connect:2323", true},
        {"a local caller has no channel", drop(CommType::Local, pipeEnds[1]), 0, "", true},
        {"telnet on a pipe", drop(CommType::Telnet, pipeEnds[1]), 0,
         "line 2 (comm handle): descriptor " + fd(pipeEnds[1]) + " is a pipe, not a socket", false},
        {"a serial caller on a file", drop(CommType::Serial, file), 0,
         "line 2 (comm handle): descriptor " + fd(file) + " is a file, not a socket", false},
        {"telnet on a terminal that is not our own stdio", drop(CommType::Telnet, line), 0,
         "line 2 (comm handle): descriptor " + fd(line) + " is a device, not a socket", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a text no row expects, so the empty channel of the local caller must have
        // been written by the call.
        std::string channel = "before", error;
        EXPECT_EQ(dropFileChannel(c.drop, c.port, channel, error), c.taken);
        EXPECT_EQ(c.taken ? channel : error, c.channel);
    }
    // The number in closed is left out: it has been given back already, and closing it again could
    // hit a descriptor that someone else now holds.
    for (int n : {pair[0], pair[1], pipeEnds[0], pipeEnds[1], master, line, file}) close(n);
}

TEST(DropFile, OpensTheDoorForTheCaller) {
    struct Case {
        const char* name;
        std::string channel;
        int32_t speedInFile, speed;
    };
    // The channel decides whether the door is local, not the speed in the file. An empty channel
    // gives speed 0 even though the file says 19200, and a channel with speed 0 in the file gets
    // 38400, because 0 would otherwise mark the door as local.
    const Case cases[] = {
        {"a caller on a link", "telnet:7", 19200, 19200},
        {"a link's speed of 0 is not a local door", "stdio", 0, 38400},
        {"a local caller", "", 19200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DropFile d;
        std::string error;
        ASSERT_TRUE(parseDropFile(good, d, error));
        // The text itself says 38400. Replacing it here means that the 38400 expected in the
        // second row comes from initDoorFromDropFile and not from the parser.
        d.baudRate = c.speedInFile;
        platform::HeadlessMachine m;
        runDoorProgram(m, [&] {
            initDoorFromDropFile(d, c.channel, 25);
            DoorState& s = door();
            EXPECT_EQ(callerLink().baudRate, c.speed);
            EXPECT_EQ(callerLink().comPort, 1);
            EXPECT_EQ(s.userName, "Ann Caller");
            EXPECT_EQ(s.userAltName, "annie");
            // A DOOR32.SYS has no count of seconds, so the time left is worked out from its 45
            // minutes: 2700 seconds.
            EXPECT_EQ(callerWatch().timeLeft, 45 * 60);
            EXPECT_EQ(callerLink().emulation, EmulationMode::Ansi);
            EXPECT_EQ(s.nodeNumber, 3);
            // A local caller must not cause any port to be opened. The count has to begin at zero
            // in each pass, or the second row would see two.
            EXPECT_EQ(fakeChannel().openedPorts.size(), c.channel.empty() ? 0u : 1u);
        });
    }
}

// A DOOR.SYS caller on COM2 with both counts: the port is the one opened, the seconds win.
TEST(DropFile, OpensTheDoorOnTheFilesPortWithItsSeconds) {
    DropFile d;
    std::string error;
    ASSERT_TRUE(parseDropFile(doorSys(52, {{18, "2710"}}), DropFormat::DoorSys, d, error)) << error;
    platform::HeadlessMachine m;
    runDoorProgram(m, [&] {
        std::string channel, why;
        ASSERT_TRUE(dropFileChannel(d, 0, channel, why)) << why;
        initDoorFromDropFile(d, channel, 25);
        EXPECT_EQ(callerLink().comPort, 2);
        // The 2 from "COM2:" must reach openLink unchanged, and the link must be opened exactly
        // once.
        EXPECT_EQ(fakeChannel().openedPorts, std::vector<int>{2});
        EXPECT_EQ(callerWatch().timeLeft, 2710);
        EXPECT_EQ(door().userName, "Ann Caller");
        EXPECT_EQ(callerLink().baudRate, 19200);
    });
}

}  // namespace
