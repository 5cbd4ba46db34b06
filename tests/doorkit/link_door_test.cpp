// A whole door on the host, as a board runs it: its own terminal (a pty), the caller on a
// socket, the real clock. The caller here reads slowly or not at all.
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DoorKit.h"
#include "link_peer.h"

using namespace linktest;

namespace {

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

struct HostDoor : ::testing::Test {
    int master = -1, caller = -1;
    pid_t child = -1;
    std::string local;  // everything painted on the door's own terminal
    std::vector<double> paintedAt;  // seconds into waitForEnd at which paint bytes came

    // Starts the door in a child: its terminal is a pty; the caller's line a socket, or
    // with serial a second pty, as a serial line with little buffer.
    void start(const std::function<void()>& program, bool serial = false) {
        int slave = -1;
        winsize size{25, 80, 0, 0};
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
        int line[2];
        std::string setting;
        if (serial) {
            ASSERT_EQ(openpty(&line[1], &line[0], nullptr, nullptr, nullptr), 0);
            setting = ttyname(line[0]);
        } else {
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);
            // A small buffer, so that a caller who stops reading is felt soon.
            int small = 4096;
            setsockopt(line[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
            setsockopt(line[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            setting = "socket:" + std::to_string(line[0]);
        }
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(60);
            close(master);
            close(line[1]);
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, 0);
            dup2(slave, 1);
            setenv("TERM", "xterm", 1);
            setenv("DOOR_COM1", setting.c_str(), 1);
            _exit(platform::runMain([&] {
                return doorkit::runDoor([&] {
                    program();
                    return 0;
                });
            }));
        }
        close(slave);
        close(line[0]);
        caller = line[1];
    }

    // Keeps the door's terminal read; answers the exit code once the door has ended, or
    // -1 after limitSeconds. The caller reads readPerSecond bytes a second (0: none).
    int waitForEnd(double limitSeconds, int readPerSecond, std::string* heard = nullptr) {
        auto t0 = std::chrono::steady_clock::now();
        double readSoFar = 0;
        for (;;) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                child = -1;
                local += readWaiting(master);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (secondsSince(t0) > limitSeconds) return -1;
            pollfd p{master, POLLIN, 0};
            poll(&p, 1, 10);
            std::string painted = readWaiting(master);
            if (!painted.empty()) paintedAt.push_back(secondsSince(t0));
            local += painted;
            if (readPerSecond > 0) {
                double due = secondsSince(t0) * readPerSecond - readSoFar;
                if (due >= 256) {
                    std::string got = readBytes(caller, size_t(due));
                    readSoFar += double(got.size());
                    if (heard) *heard += got;
                }
            }
        }
    }

    void TearDown() override {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (master >= 0) close(master);
        if (caller >= 0) close(caller);
    }
};

// The highest line number in what the caller heard; -1 for none.
int lastNumberShown(const std::string& painted) {
    int most = -1;
    for (size_t at = painted.find("line "); at != std::string::npos; at = painted.find("line ", at + 1)) {
        int n = -1;
        if (std::sscanf(painted.c_str() + at, "line %4d", &n) == 1 && n > most) most = n;
    }
    return most;
}

std::string numbered(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "line %04d ", i);
    return text + std::string(60, '.');
}

// Seen: a door whose caller stopped reading alive after 200 s with a 180 s limit.
TEST_F(HostDoor, ACallerWhoStopsReadingIsTimedOutAndTheDoorEnds) {
    start([] {
        doorkit::callerWatch().inactivityLimit = 3;
        doorkit::initDoor(1, 38400, "Ann", "", 3600, doorkit::EmulationMode::Ansi, 25);
        for (int i = 0;; ++i) doorkit::writeLine(numbered(i), 1);
    });
    auto t0 = std::chrono::steady_clock::now();
    int code = waitForEnd(20, 0);
    double took = secondsSince(t0);
    ASSERT_EQ(code, 0) << "the door did not end by itself";
    // 1 s opening, 3 s of inactivity, at most 2 s of a drain that does not move, 0.5 s pause.
    EXPECT_LT(took, 10.0);
    EXPECT_NE(local.find("Keyboard inactivity timeout!"), std::string::npos);
}

// Seen: the operator's screen frozen for 12 s while 28 KB drained at 3 KB/s.
TEST_F(HostDoor, TheOperatorsScreenMovesWhileASlowCallerReads) {
    start([] {
        doorkit::initDoor(1, 38400, "Ann", "", 3600, doorkit::EmulationMode::Ansi, 25);
        for (int i = 0; i < 400; ++i) doorkit::writeLine(numbered(i), 1);
        doorkit::exitDoor();
    });
    std::string heard;
    // For 5 s the caller takes 3 KB a second; the door, held back, paints its own screen
    // all along after the first second's opening (the kernel lets it on in bursts).
    int code = waitForEnd(5, 3000, &heard);
    EXPECT_EQ(code, -1) << "the door was not held back by its caller at all";
    EXPECT_LT(lastNumberShown(heard), 399);
    for (double from = 1.5; from < 4.5; from += 1.5) {
        bool any = false;
        for (double t : paintedAt) any = any || (t >= from && t < from + 1.5);
        EXPECT_TRUE(any) << "the local screen stood still from " << from << " s";
    }
    // The rest at full speed: the caller gets every line, in order.
    code = waitForEnd(20, 1'000'000, &heard);
    EXPECT_EQ(code, 0);
    size_t at = 0;
    for (int i = 0; i < 400; ++i) {
        size_t next = heard.find(numbered(i), at);
        ASSERT_NE(next, std::string::npos) << "line " << i << " missing or out of order";
        at = next;
    }
}

}  // namespace
