// The link over a pty pair: the door on the terminal side, as a board runs it, the test
// on the master side as the caller.
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>

#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "DoorKit.h"
#include "HostMachine.h"
#include "link_peer.h"

using namespace doorkit;
using namespace linktest;

namespace {

struct PtyLink : LinkFixture {
    int master = -1, slave = -1;
    std::string slavePath;
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        slavePath = ttyname(slave);
    }
    void TearDown() override {
        LinkFixture::TearDown();
        if (master >= 0) close(master);
        close(slave);
    }
    void hangUp() {
        close(master);
        master = -1;
    }
};

TEST_F(PtyLink, EveryByteArrivesUnchangedAndInOrder) {
    std::string id;
    ASSERT_TRUE(openWith(slavePath, id));
    EXPECT_EQ(id, "Linux serial " + slavePath);

    // No newline translation, no echo, no signal keys, no line buffering.
    sendText(allBytes());
    EXPECT_TRUE(sameBytes(readBytes(master, 256), allBytes()));
    EXPECT_FALSE(linkStatus().dataAvailable);
    const std::string keys = std::string("a\r\n\x03\x1a\x7f\xff\0z", 9);
    writeAll(master, keys);
    std::string got;
    for (int tries = 0; got.size() < keys.size() && tries < 500; ++tries) {
        pollfd p{linkWaitFd(), POLLIN, 0};
        poll(&p, 1, 10);
        got += receiveWaiting();
    }
    EXPECT_TRUE(sameBytes(got, keys));
    EXPECT_EQ(readWaiting(master), "");
    EXPECT_TRUE(linkStatus().carrier);
}

TEST_F(PtyLink, CloseGivesTheTerminalBackAsItWas) {
    termios before{};
    tcgetattr(slave, &before);
    std::string id;
    ASSERT_TRUE(openWith(slavePath, id));
    termios during{};
    tcgetattr(slave, &during);
    EXPECT_EQ(during.c_lflag & ICANON, 0u);
    closeLink();
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST_F(PtyLink, HangUpIsALostCarrier) {
    std::string id;
    ASSERT_TRUE(openWith(slavePath, id));
    EXPECT_TRUE(linkStatus().carrier);
    hangUp();
    EXPECT_FALSE(linkStatus().carrier);
    EXPECT_EQ(linkWaitFd(), -1);
}

TEST_F(PtyLink, HangUpInTheMiddleOfOutputEndsTheWait) {
    std::string id;
    ASSERT_TRUE(openWith(slavePath, id));
    std::thread caller([this] {
        readBytes(master, 3000);
        hangUp();
    });
    for (int i = 0; i < 200'000; ++i) sendByte('#');
    caller.join();
    EXPECT_FALSE(linkStatus().carrier);
}

// A board runs the door on a pty that is its controlling terminal: the caller is on
// stdin/stdout, and hanging up sends SIGHUP, which must end the session as a lost
// carrier, not kill the door.
TEST_F(PtyLink, DoorOnStandardInputAndOutputEchoesUntilHangUp) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        close(master);
        setenv("DOOR_COM1", "stdio", 1);
        std::string id;
        if (!openLink(1, id) || id != "Linux standard input and output") _exit(2);
        sendText("ready");
        for (;;) {
            LinkStatus s = linkStatus();
            if (!s.carrier) break;
            if (s.dataAvailable) {
                sendByte(static_cast<uint8_t>(receiveByte() + 1));
                continue;
            }
            pollfd p{linkWaitFd(), POLLIN, 0};
            poll(&p, 1, 1000);
        }
        closeLink();
        _exit(0);
    }
    EXPECT_EQ(readBytes(master, 5), "ready");
    writeAll(master, "HAL\n");
    EXPECT_EQ(readBytes(master, 4), "IBM\x0b");
    hangUp();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "door died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A door on a serial line (here a pty's terminal side) ended by a signal at its wait for a
// key leaves the line in the modes it found it in: ended as the signal ends a program,
// or, for SIGHUP, the hang-up it means.
TEST_F(PtyLink, ASignalLeavesTheLineAsItWasFound) {
    const struct {
        const char* name;
        int signal;
        bool killed;
    } cases[] = {{"SIGTERM", SIGTERM, true}, {"SIGINT", SIGINT, true}, {"SIGHUP", SIGHUP, false}};
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(tcsetattr(slave, TCSANOW, &before), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(20);
            close(master);
            setenv("DOOR_COM1", slavePath.c_str(), 1);
            _exit(platform::runMain([] {
                return runDoor([] {
                    initDoor(1, 2400, "Ann", "", 3600, EmulationMode::Ansi, 0);
                    writeText("ready");
                    getKey();
                    return 0;
                });
            }));
        }
        EXPECT_EQ(readBytes(master, 5), "ready");
        kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.killed) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        termios after{};
        ASSERT_EQ(tcgetattr(slave, &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
        readWaiting(master);
    }
}

// A local door on a terminal: its plain text, written just before long work without a
// wait, is on the terminal while the work goes on, not only afterwards.
TEST(LocalDoor, TextBeforeLongWorkIsShownDuringIt) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(20);
        setenv("TERM", "xterm", 1);
        _exit(platform::runMain([] {
            return runDoor([] {
                initDoor(0, 0, "Ann", "", 3600, EmulationMode::Ansi, 0);
                writeText("Working on it");
                usleep(400 * 1000);  // the work, without a word to the screen
                writeLine(" Done.", 1);
                return 0;
            });
        }));
    }
    std::string seen;
    char buf[4096];
    while (seen.find("Working on it") == std::string::npos) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<size_t>(n));
    }
    EXPECT_NE(seen.find("Working on it"), std::string::npos);
    EXPECT_EQ(seen.find("Done."), std::string::npos) << "shown only after the work";
    for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 5000) > 0 && read(master, buf, sizeof buf) > 0;) {
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "door died of signal " << WTERMSIG(status);
    close(master);
}

}  // namespace
