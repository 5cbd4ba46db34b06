// The host machine run in child processes on pipes and on a pseudo-terminal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "DosFiles.h"
#include "HostMachine.h"
#include "ReadLine.h"
#include "RowText.h"
#include "ScratchDir.h"
#include "TempFiles.h"

using platform::ColourDepth;
using platform::describeTerminal;
using platform::machine;

namespace {

struct ChildRun {
    int status = 0;
    std::string out, err;
    int exitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

std::string drain(int fd) {
    std::string all;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        all.append(buf, static_cast<size_t>(n));
    }
    return all;
}

// Runs body under runMain in a child whose standard input, output and error are pipes.
ChildRun onPipes(const std::string& input, const std::function<int()>& body) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        setenv("TERM", "xterm", 1);
        _exit(platform::runMain(body));
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    ssize_t w = write(in[1], input.data(), input.size());
    (void)w;
    close(in[1]);
    ChildRun r;
    r.out = drain(out[0]);
    r.err = drain(err[0]);
    close(out[0]);
    close(err[0]);
    waitpid(pid, &r.status, 0);
    return r;
}

}  // namespace

TEST(HostTerminal, DescribedFromTheEnvironmentAndTerminfo) {
    using platform::TerminfoColours;
    constexpr TerminfoColours none{}, eight{true, false, 8}, many{true, false, 256}, rgb{true, true, 256};
    struct Case {
        const char* term;
        const char* colorTerm;
        const char* noColor;
        TerminfoColours terminfo;
        std::optional<ColourDepth> palette;
        bool colour;
        ColourDepth depth;
        bool boldForBright;
    };
    const Case cases[] = {
        {"xterm-256color", nullptr, nullptr, none, {}, true, ColourDepth::Sixteen, false},
        {"xterm-256color", nullptr, nullptr, many, {}, true, ColourDepth::Colours256, false},
        {"xterm-256color", "truecolor", nullptr, many, {}, true, ColourDepth::TrueColour, false},
        {"tmux-256color", "24bit", nullptr, none, {}, true, ColourDepth::TrueColour, false},
        {"xterm-direct", nullptr, nullptr, rgb, {}, true, ColourDepth::TrueColour, false},
        {"rxvt-unicode", "", nullptr, eight, {}, true, ColourDepth::Sixteen, false},
        {"linux", nullptr, nullptr, eight, {}, true, ColourDepth::Sixteen, true},
        {"xterm", "truecolor", "1", rgb, {}, false, ColourDepth::Mono, false},
        {"xterm", nullptr, "", eight, {}, true, ColourDepth::Sixteen, false},
        {"dumb", nullptr, nullptr, none, {}, false, ColourDepth::Mono, false},
        {nullptr, nullptr, nullptr, none, {}, false, ColourDepth::Mono, false},
        {"vt220", nullptr, nullptr, none, {}, false, ColourDepth::Mono, false},
        // The command line's palette wins over what the terminal says, NO_COLOR included.
        {"xterm-direct", "truecolor", nullptr, rgb, ColourDepth::Sixteen, true, ColourDepth::Sixteen, false},
        {"xterm", nullptr, nullptr, eight, ColourDepth::Colours256, true, ColourDepth::Colours256, false},
        {"xterm", nullptr, "1", eight, ColourDepth::TrueColour, true, ColourDepth::TrueColour, false},
        {"dumb", nullptr, nullptr, none, ColourDepth::TrueColour, false, ColourDepth::Mono, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term ? c.term : "(unset)") + " / " + (c.colorTerm ? c.colorTerm : "-") +
                     " / " + (c.noColor ? c.noColor : "-") + " / " + std::to_string(c.terminfo.colours) +
                     (c.terminfo.direct ? " RGB" : "") + " / " + (c.palette ? std::to_string(int(*c.palette)) : "-"));
        platform::HostTerminalInfo info = describeTerminal(c.term, c.colorTerm, c.noColor, c.terminfo, c.palette);
        EXPECT_EQ(info.colour, c.colour);
        EXPECT_EQ(info.setup.colours, c.depth);
        EXPECT_EQ(info.setup.boldForBright, c.boldForBright);
    }
}

// Entries of our own, compiled with tic and found through TERMINFO, as a terminal's
// entry is found on a user's system.
TEST(HostTerminal, PaletteFromTheTerminfoEntry) {
    ScratchDir dir(ScratchDir::Stay);
    {
        std::ofstream src(dir / "kit.src");
        src << "kit-16|sixteen colours,\n\tcolors#16, pairs#256, cup=\\E[%i%p1%d;%p2%dH, setaf=\\E[3%p1%dm,\n"
               "kit-256|256 colours,\n\tcolors#256, pairs#65536, use=kit-16,\n"
               "kit-rgb|24-bit by RGB,\n\tRGB, use=kit-256,\n"
               "kit-tc|24-bit by Tc,\n\tTc, use=kit-256,\n";
    }
    std::string tic = "tic -x -o " + dir.path() + " " + (dir / "kit.src").string() + " 2>/dev/null";
    if (std::system(tic.c_str()) != 0) GTEST_SKIP() << "tic could not compile the entries";
    const char* before = std::getenv("TERMINFO");
    std::string saved = before ? before : "";
    setenv("TERMINFO", dir.path().c_str(), 1);
    const std::pair<const char*, ColourDepth> cases[] = {
        {"kit-16", ColourDepth::Sixteen},
        {"kit-256", ColourDepth::Colours256},
        {"kit-rgb", ColourDepth::TrueColour},
        {"kit-tc", ColourDepth::TrueColour},
        {"kit-unknown", ColourDepth::Sixteen},
    };
    for (const auto& [term, depth] : cases) {
        SCOPED_TRACE(term);
        platform::TerminfoColours terminfo = platform::readTerminfoColours(term);
        EXPECT_EQ(terminfo.found, std::string(term) != "kit-unknown");
        EXPECT_EQ(describeTerminal(term, nullptr, nullptr, terminfo).setup.colours, depth);
    }
    if (before) setenv("TERMINFO", saved.c_str(), 1);
    else unsetenv("TERMINFO");
}

TEST(HostMachine, PipesGetPlainTextAndLinesEndWithLineFeeds) {
    ChildRun r = onPipes("Yes\nsecond\r\n", [] {
        machine().screen().setAttribute(0x1F);
        machine().screen().write("\xc9\xcd\xbb Name: ");
        platform::LineInput a = platform::readLine();
        machine().screen().write("again: ");
        platform::LineInput b = platform::readLine();
        machine().screen().write("[" + a.text + "|" + b.text + "]");
        return machine().inputRedirected() && machine().outputRedirected() ? 5 : 6;
    });
    EXPECT_EQ(r.exitCode(), 5);
    EXPECT_EQ(r.out, "╔═╗ Name: Yes\nagain: second\n[Yes|second]\n");
    EXPECT_EQ(r.err, "");
}

// Rows that scroll off go out as they were when they scrolled, however many scroll
// between two paints: not the banner painted before the screen was cleared. A window of
// whole rows above a status line loses none either.
TEST(HostMachine, RedirectedOutputKeepsRowsThatScrollOff) {
    for (int bottom : {25, 24}) {
        SCOPED_TRACE(bottom);
        ChildRun r = onPipes("", [bottom] {
            platform::Screen& s = machine().screen();
            if (bottom < 25) s.putCell(1, 25, 'S', 0x1F);
            s.setWindow(1, 1, 80, bottom);
            s.write("BANNER\r\n");
            machine().delay(0);
            s.clearWindow();
            for (int i = 1; i <= 600; ++i) {
                s.write("line " + std::to_string(i) + "\r\n");
                if (i == 5 || i == 10) machine().delay(0);
            }
            return 0;
        });
        std::string want;
        for (int i = 1; i <= 600; ++i) want += "line " + std::to_string(i) + "\n";
        if (bottom < 25) want += "\nS\n";  // the empty cursor row, then the status line
        EXPECT_EQ(r.out, want);
    }
}

TEST(HostMachine, EndOfInputEndsAProgramWaitingForAKey) {
    ChildRun r = onPipes("a", [] {
        machine().screen().write(std::string(1, static_cast<char>(machine().readKey())));
        machine().readKey();  // nothing more will come
        machine().screen().write("not reached");
        return 0;
    });
    EXPECT_EQ(r.exitCode(), 1);
    EXPECT_EQ(r.out, "a\n");
    EXPECT_NE(r.err.find("standard input ended"), std::string::npos) << r.err;
}

// An Esc as the last byte of the input is a key of its own: no sequence can follow it.
TEST(HostMachine, EscAtTheEndOfInputIsAKey) {
    ChildRun r = onPipes("\x1b", [] { return machine().readKey() == 27 ? 0 : 2; });
    EXPECT_EQ(r.exitCode(), 0) << r.err;
}

// Past the file-size limit a write fails with an error the program can report, instead
// of the signal killing it with its temporary file left behind.
TEST(HostMachine, FileSizeLimitFailsTheWriteAndLeftoverTempFilesGo) {
    ScratchDir dir(ScratchDir::Stay);
    std::string temp = dir.path() + "/.part";
    ChildRun r = onPipes("", [&] {
        rlimit lim{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        platform::registerTempFile(temp);
        std::string block(8192, 'x');
        ssize_t n = write(fd, block.data(), block.size());
        n = write(fd, block.data(), block.size());
        machine().screen().write(n < 0 && errno == EFBIG ? "EFBIG" : "wrote");
        close(fd);
        return 4;
    });
    EXPECT_EQ(r.exitCode(), 4);
    EXPECT_EQ(r.out, "EFBIG\n");
    EXPECT_NE(access(temp.c_str(), F_OK), 0) << "left behind";
}

TEST(HostMachine, EscapedExceptionIsAFatalErrorAfterTheScreen) {
    ChildRun r = onPipes("", []() -> int {
        machine().screen().write("before");
        throw std::runtime_error("disk on fire");
    });
    EXPECT_EQ(r.exitCode(), 70);
    EXPECT_EQ(r.out, "before\n");
    EXPECT_EQ(r.err, "fatal: disk on fire\n");
}

namespace {

void readUntil(int master, std::string& seen, const std::string& what) {
    char buf[4096];
    while (seen.find(what) == std::string::npos) {
        pollfd p{master, POLLIN, 0};
        ASSERT_GT(poll(&p, 1, 10000), 0) << "waited in vain for " << what;
        ssize_t n = read(master, buf, sizeof buf);
        ASSERT_GT(n, 0) << "the end came before " << what << " in " << seen;
        seen.append(buf, static_cast<size_t>(n));
    }
}

std::string tempPath;

// Runs body under runMain in a child on a fresh 80x25 pseudo-terminal, its own, with
// TERM set to term and the modes given (nullptr: the defaults); master gets the other end.
pid_t onPty(int& master, const char* term, const termios* modes, const std::function<int()>& body) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    pid_t pid = forkpty(&master, nullptr, modes, &ws);
    if (pid == 0) {
        setenv("TERM", term, 1);
        _exit(platform::runMain(body));
    }
    return pid;
}

// Runs body under runMain in a child in a session of its own, as a board starts a node,
// with TERM=xterm, its standard input, output and error on in, out and err (-1: left as
// they are) and no other descriptor open; with controlling, in becomes its controlling
// terminal.
pid_t inSessionOfItsOwn(int in, int out, int err, bool controlling, const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        if (controlling) ioctl(in, TIOCSCTTY, 0);
        const int stdio[3] = {in, out, err};
        for (int fd = 0; fd < 3; ++fd)
            if (stdio[fd] >= 0) dup2(stdio[fd], fd);
        closefrom(3);
        signal(SIGPIPE, SIG_DFL);
        setenv("TERM", "xterm", 1);
        _exit(platform::runMain(body));
    }
    return pid;
}

// The modes a fresh pseudo-terminal starts with: line editing, echo, signals.
termios freshPtyModes() {
    int m = -1, sl = -1;
    termios modes{};
    if (openpty(&m, &sl, nullptr, nullptr, nullptr) != 0 || tcgetattr(sl, &modes) != 0)
        throw std::runtime_error("openpty");
    close(m);
    close(sl);
    return modes;
}

// Reads master while the child ends, so that it never blocks on a full terminal, and then
// what it wrote just before it ended; answers its wait status.
int readUntilEnd(pid_t pid, int master, std::string& seen) {
    int status = 0;
    char buf[4096];
    while (waitpid(pid, &status, WNOHANG) == 0) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) seen.append(buf, static_cast<size_t>(n));
        }
    }
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) break;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<size_t>(n));
    }
    return status;
}

int waitingTwice() {
    for (const std::string& p : {tempPath, tempPath + ".kept"}) close(open(p.c_str(), O_WRONLY | O_CREAT, 0600));
    platform::registerTempFile(tempPath);
    platform::forgetTempFile(platform::registerTempFile(tempPath + ".kept"));  // renamed into place, say
    machine().readKey();
    machine().screen().write("W");  // tells the test that the program waits again
    machine().readKey();
    return 0;
}

}  // namespace

TEST(HostMachine, TerminalModesRestoredOnEveryWayOut) {
    struct Way {
        const char* name;
        std::function<int()> body;
        int signal;    // sent while the program waits; 0 for none
        int wantCode;  // exit code, or the signal it died of (negative: of its own doing)
    };
    const Way ways[] = {
        {"normal end", [] { machine().readKey(); return 3; }, 0, 3},
        {"escaped exception", []() -> int { machine().readKey(); throw std::logic_error("x"); }, 0, 70},
        {"SIGTERM", waitingTwice, SIGTERM, SIGTERM},
        {"SIGHUP", waitingTwice, SIGHUP, SIGHUP},
        {"SIGINT", waitingTwice, SIGINT, SIGINT},
        {"a crash", []() -> int { machine().readKey(); std::abort(); }, 0, -SIGABRT},
    };
    const termios cooked = freshPtyModes();
    ASSERT_NE(cooked.c_lflag & ECHO, 0u);
    ScratchDir dir(ScratchDir::Stay);
    tempPath = dir.path() + "/.decompile";
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        int master = -1;
        pid_t pid = onPty(master, "xterm", &cooked, w.body);
        ASSERT_GE(pid, 0);
        std::string seen;
        readUntil(master, seen, "\x1b[?25h");  // the first paint: raw mode is on
        termios raw{};
        ASSERT_EQ(tcgetattr(master, &raw), 0);
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u);
        ASSERT_EQ(write(master, "k", 1), 1);
        if (w.signal) {
            readUntil(master, seen, "W");
            ASSERT_EQ(kill(pid, w.signal), 0);
        }
        int status = readUntilEnd(pid, master, seen);
        if (w.signal || w.wantCode < 0) {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), std::abs(w.wantCode));
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), w.wantCode);
        }
        termios after{};
        ASSERT_EQ(tcgetattr(master, &after), 0);
        EXPECT_EQ(after.c_lflag, cooked.c_lflag);
        EXPECT_EQ(after.c_iflag, cooked.c_iflag);
        EXPECT_EQ(after.c_oflag, cooked.c_oflag);
        EXPECT_EQ(0, std::memcmp(after.c_cc, cooked.c_cc, sizeof after.c_cc));
        // Colours reset and the cursor shown on the way out.
        EXPECT_NE(seen.rfind("\x1b[0m\x1b[?25h"), std::string::npos);
        if (w.signal) {
            EXPECT_NE(access(tempPath.c_str(), F_OK), 0) << "temporary file left behind";
            EXPECT_EQ(access((tempPath + ".kept").c_str(), F_OK), 0) << "a forgotten file removed";
        }
        unlink(tempPath.c_str());
        unlink((tempPath + ".kept").c_str());
        close(master);
    }
}

// A signal while coloured output floods a terminal that reads slowly, so that a frame is
// being written when it comes: the exit sequence still comes last, with no colour after it.
TEST(HostMachine, ASignalInAFloodLeavesTheExitSequenceLast) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        int master = -1;
        pid_t pid = onPty(master, "xterm-256color", nullptr, [] {
            for (int i = 0;; ++i)
                machine().console().write("\x1b[1;3" + std::to_string(i % 8) + ";4" + std::to_string((i / 8) % 8) +
                                          "mcolour after colour, row after row \x1b[0m\r\n");
            return 0;
        });
        ASSERT_GE(pid, 0);
        std::string seen;
        char buf[65536];
        while (seen.size() < (4u << 20)) {
            ssize_t n = read(master, buf, sizeof buf);
            ASSERT_GT(n, 0);
            seen.append(buf, static_cast<size_t>(n));
        }
        usleep(50000);  // the terminal full, the program's writes wait
        ASSERT_EQ(kill(pid, sig), 0);
        int status = readUntilEnd(pid, master, seen);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
        const size_t last = seen.rfind("\x1b[0m\x1b[?25h");
        ASSERT_NE(last, std::string::npos);
        const std::string tail = seen.substr(last + 4);
        EXPECT_EQ(tail.find('m'), std::string::npos) << "after the exit sequence: " << tail.substr(0, 200);
        close(master);
    }
}

// Output to a pipe whose reader goes away (| head) while the keyboard is a terminal: the
// program dies of SIGPIPE as usual, but not before the keyboard is back to how it was.
TEST(HostMachine, ReaderOfThePipeGoneLeavesTheKeyboardAsFound) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios cooked{};
    ASSERT_EQ(tcgetattr(slave, &cooked), 0);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // The keyboard is the program's own terminal.
    pid_t pid = inSessionOfItsOwn(slave, out[1], -1, true, [] {
        for (int i = 0; i < 200000; ++i) {
            machine().screen().write("line\r\n");
            machine().delay(0);
        }
        return 0;
    });
    ASSERT_GE(pid, 0);
    close(out[1]);
    char buf[64];
    ASSERT_GT(read(out[0], buf, sizeof buf), 0);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGPIPE);
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, cooked.c_lflag);
    EXPECT_EQ(after.c_iflag, cooked.c_iflag);
    close(master);
    close(slave);
}

// Several nodes of a board on one operator's terminal: a door started in a session of its
// own neither paints that terminal nor touches its modes; its screen stays in memory.
TEST(HostMachine, TerminalOfAnotherSessionIsLeftAlone) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    // No controlling terminal, as socat's setsid gives a node.
    pid_t pid = inSessionOfItsOwn(slave, slave, -1, false, [] {
        machine().screen().write("node screen");
        machine().delay(50);
        return platform::rowText(machine().screen(), 1) == "node screen" ? 0 : 1;
    });
    ASSERT_GE(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    pollfd p{master, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 100), 0) << "the terminal was written to";
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    close(master);
    close(slave);
}

// A program that is not a door and waits for a key there cannot go on: it says why.
TEST(HostMachine, KeyAwaitedOnAnotherSessionsTerminalIsExplained) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = inSessionOfItsOwn(slave, slave, err[1], false, [] { return machine().readKey(); });
    ASSERT_GE(pid, 0);
    close(err[1]);
    std::string message = drain(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(message.find("not this session's own"), std::string::npos) << message;
    close(err[0]);
    close(master);
    close(slave);
}

// A terminal found in raw mode holds what another program left (two callers overlapped):
// the way out gives line editing and echo back instead of that mode.
TEST(HostMachine, RawModeFoundIsNotWhatIsRestored) {
    termios raw = freshPtyModes();
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    int master = -1;
    pid_t pid = onPty(master, "xterm", &raw, [] { return machine().readKey() == 'k' ? 0 : 1; });
    ASSERT_GE(pid, 0);
    std::string seen;
    readUntil(master, seen, "\x1b[?25h");
    ASSERT_EQ(write(master, "k", 1), 1);
    int status = readUntilEnd(pid, master, seen);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    termios after{};
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    close(master);
}

// TERM=dumb on a terminal: the text as it is written, the prompt before its answer, no
// escape codes, even with a status line keeping the window short of the screen.
TEST(HostMachine, DumbTerminalGetsTheTextWhileTheProgramRuns) {
    int master = -1;
    pid_t pid = onPty(master, "dumb", nullptr, [] {
        platform::Screen& s = machine().screen();
        s.putCell(1, 25, 'S', 0x1F);
        s.setWindow(1, 1, 80, 23);
        for (int i = 1; i <= 30; ++i) s.write("line " + std::to_string(i) + "\r\n");
        s.write("Name: ");
        uint8_t k = machine().readKey();
        s.teletype(k);
        s.write("\r\nbye\r\n");
        return 0;
    });
    ASSERT_GE(pid, 0);
    std::string seen;
    readUntil(master, seen, "line 30\r\nS\r\nName: ");  // the status line, drawn, comes before the wait
    ASSERT_EQ(write(master, "k", 1), 1);
    readUntil(master, seen, "bye");
    int status = 0;
    waitpid(pid, &status, 0);
    std::string want;
    for (int i = 1; i <= 30; ++i) want += "line " + std::to_string(i) + "\r\n";
    EXPECT_EQ(seen.substr(0, want.size()), want);
    EXPECT_EQ(seen.find('\x1b'), std::string::npos);
    close(master);
}

// Output followed by long file work without output (a file being written): the line, in
// the pieces a program writes it, is on the terminal while the work goes on, not only at
// the next wait.
TEST(HostMachine, LineBeforeLongWorkIsShownDuringIt) {
    ScratchDir dir;
    int master = -1;
    pid_t pid = onPty(master, "xterm", nullptr, [] {
        platform::Screen& s = machine().screen();
        for (const char* name : {"A", "B"}) {
            s.write("Writting ");
            s.write(name);
            s.write(" ... ");
            std::string temp;
            int fd = platform::createTempBeside(name, temp);
            usleep(400 * 1000);  // the file, written without a word to the screen
            close(fd);
            unlink(temp.c_str());
            s.write("Done.\r\n");
        }
        return 0;
    });
    ASSERT_GE(pid, 0);
    std::string seen;
    readUntil(master, seen, "A ...");
    EXPECT_EQ(seen.find("Done."), std::string::npos) << "painted only after the work";
    readUntil(master, seen, "B ...");
    EXPECT_EQ(seen.find("Done.", seen.find("Writting B")), std::string::npos) << "painted only after the work";
    readUntil(master, seen, "\x1b[?25h");
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
}
