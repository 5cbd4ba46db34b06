// DOOR32.SYS as boards write it: its fields, its faults, and the channel it leads to.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "DropFile.h"
#include "ScratchDir.h"
#include "door_testing.h"

using namespace doorkit;
using doorkit::testing::fakeChannel;
using doorkit::testing::runDoorProgram;

namespace {

const std::string good =
    "2\r\n7\r\n38400\r\nHarbour BBS 2.1\r\n42\r\nAnn Caller\r\nannie\r\n100\r\n45\r\n1\r\n3\r\n";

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
    auto withLine = [](int line, const std::string& value) {
        std::string lines[11] = {"2", "7", "38400", "B", "42", "Ann", "annie", "100", "45", "1", "3"};
        lines[line - 1] = value;
        std::string text;
        for (auto& l : lines) text += l + "\r\n";
        return text;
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
        {withLine(9, "-1"), "line 9 (minutes left): \"-1\" is not a count of minutes"},
        {withLine(10, "5"), "line 10 (emulation): \"5\" is not 0 (ASCII), 1 (ANSI), 2 (AVATAR), 3 or 4"},
        {withLine(11, "256"), "line 11 (node number): \"256\" is not a node number (0 to 255)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        DropFile d;
        d.realName = "untouched";
        std::string error;
        EXPECT_FALSE(parseDropFile(c.text, d, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(d.realName, "untouched");
    }
}

TEST(DropFile, ReadingTheFile) {
    ScratchDir dir(ScratchDir::Stay);
    const std::string path = (dir / "DOOR32.SYS").string();
    std::ofstream(path, std::ios::binary) << good;
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = (dir / "BIG.SYS").string();
    std::ofstream(big, std::ios::binary) << good << std::string(70000, 'x');
    const std::string broken = (dir / "BROKEN.SYS").string();
    std::ofstream(broken, std::ios::binary) << "2\r\nseven\r\n";

    DropFile d;
    std::string error;
    ASSERT_TRUE(readDropFile(path, d, error)) << error;
    EXPECT_EQ(d.alias, "annie");

    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {(dir / "MISSING.SYS").string(), ": No such file or directory"},
        {dir.path(), ": is a directory"},
        {fifo, ": is not a regular file"},  // and no wait for a writer
        {big, ": too large for a DOOR32.SYS"},
        {broken, ": ends after line 2 (comm handle); a DOOR32.SYS has 11 lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(readDropFile(c.path, d, error));
        EXPECT_EQ(error, "drop file " + c.path + c.error);
    }
}

TEST(DropFile, ChannelForTheCaller) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    int closed = dup(pair[1]);
    close(closed);
    auto drop = [](CommType comm, int32_t handle) {
        DropFile d;
        d.commType = comm;
        d.handle = handle;
        return d;
    };
    const struct {
        const char* name;
        DropFile drop;
        int port;
        std::string channel;
    } cases[] = {
        {"a telnet socket under its number", drop(CommType::Telnet, pair[0]), 0, "telnet:" + std::to_string(pair[0])},
        {"a serial line's descriptor takes bytes as they are", drop(CommType::Serial, pair[0]), 0,
         "socket:" + std::to_string(pair[0])},
        {"-1: the caller is on our standard input and output", drop(CommType::Telnet, -1), 0, "stdio"},
        {"a handle that is not open", drop(CommType::Telnet, closed), 0, "stdio"},
        {"a port to connect back to wins", drop(CommType::Telnet, pair[0]), 2323, "connect:2323"},
        {"a local caller has no channel", drop(CommType::Local, pair[0]), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dropFileChannel(c.drop, c.port), c.channel);
    }
    close(pair[0]);
    close(pair[1]);
}

TEST(DropFile, OpensTheDoorForTheCaller) {
    struct Case {
        const char* name;
        std::string channel;
        int32_t speedInFile, speed;
    };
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
        d.baudRate = c.speedInFile;
        platform::HeadlessMachine m;
        runDoorProgram(m, [&] {
            initDoorFromDropFile(d, c.channel, 25);
            DoorState& s = door();
            EXPECT_EQ(s.baudRate, c.speed);
            EXPECT_EQ(s.comPort, 1);
            EXPECT_EQ(s.userName, "Ann Caller");
            EXPECT_EQ(s.userAltName, "annie");
            EXPECT_EQ(s.timeLeft, 45 * 60);
            EXPECT_EQ(s.emulation, EmulationMode::Ansi);
            EXPECT_EQ(s.nodeNumber, 3);
            EXPECT_EQ(fakeChannel().openedPorts.size(), c.channel.empty() ? 0u : 1u);
        });
    }
}

}  // namespace
