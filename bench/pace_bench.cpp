// The pace of --baud at 2400, 9600 and 38400 bits a second on one screen of real art (the
// shared art's first screen of 1.5 to 2.5 KB where the folder is there, else a generated
// board screen of that size): for the door's caller, on a socket the door connects back
// to with its own screen on a pty, the mean rate reached against the nominal one, the
// largest gap between two bytes and the CPU the door takes while it paces; for anstype on
// a pty, the rate its run reached and the CPU it took. Each figure is a ratio against its
// goal: the nominal rate, 20 ms, 2% of a core. Beside the door's CPU, that of a bare paced
// sender on the same kind of socket, its floor, and that of the wakes alone.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ansi_sides.h"
#include "board_art.h"
#include "scratch_dir.h"

namespace {

std::string scratch;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The screen's text as anstype and the door send it: up to its Ctrl-Z.
std::string screenText(bool& real) {
    for (const auto& f : ansibench::sharedArtFiles(".ans")) {
        std::ifstream in(f, std::ios::binary);
        std::string art(std::istreambuf_iterator<char>(in), {});
        art = art.substr(0, art.find('\x1a'));
        if (art.size() >= 1500 && art.size() <= 2500 && art.find('\r') != std::string::npos) {
            real = true;
            return art;
        }
    }
    real = false;
    ansibench::BoardArt board;
    std::string art;
    while (art.size() < 1500) art += board.file();
    return art.substr(0, std::min<size_t>(art.size(), 2500));
}

// argv on a fresh 80x25 pty that is its controlling terminal; the master, or -1.
pid_t onPty(const std::vector<std::string>& args, int& master) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
        if (chdir(scratch.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        unsetenv("COLORTERM");
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Nanoseconds the process has run on a CPU so far.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1e9;
}

struct Figures {
    double rateVsNominal = 0, largestGapMs = 0, cpuPercent = 0;
    bool ok = false;
};

void report(benchmark::State& state, const Figures& f, bool real) {
    state.counters["rate_vs_nominal"] = f.rateVsNominal;
    state.counters["largest_gap_ms"] = f.largestGapMs;
    state.counters["largest_gap_vs_20ms"] = f.largestGapMs / 20;
    state.counters["cpu_percent"] = f.cpuPercent;
    state.counters["cpu_vs_2pct"] = f.cpuPercent / 2;
    state.SetLabel(real ? "shared art" : "generated art");
}

// A socket listening on a port of the loopback that addr is given; -1 when none could be had.
int listenOnLoopback(sockaddr_in& addr) {
    int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(server, 1) != 0 ||
        getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(server);
        return -1;
    }
    return server;
}

// The first connection within 10 s, or -1; the listening socket is closed either way.
int acceptOne(int server) {
    pollfd accepting{server, POLLIN, 0};
    int caller = poll(&accepting, 1, 10000) > 0 ? accept4(server, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    close(server);
    return caller;
}

// The door for a caller on a socket it connects back to; the caller answers the welcome,
// picks the screen, times each byte of it, and leaves.
Figures doorCaller(int baud, const std::string& text) {
    Figures f;
    sockaddr_in addr{};
    int server = listenOnLoopback(addr);
    if (server < 0) return f;
    int master = -1;
    pid_t pid = onPty({ANSIDOOR_BIN, "--baud", std::to_string(baud), "DOOR32.SYS", std::to_string(ntohs(addr.sin_port))},
                      master);
    int caller = acceptOne(server);
    std::string heard;
    std::vector<double> at;
    size_t artFrom = std::string::npos, found = std::string::npos;
    double cpuStart = 0, cpuEnd = 0, wallStart = 0, wallEnd = 0;
    enum { Welcome, Menu, Screen, Back, Leaving } step = Welcome;
    char buf[65536];
    for (double until = now() + 120; caller >= 0 && step != Leaving && now() < until;) {
        pollfd p[2] = {{caller, POLLIN, 0}, {master, POLLIN, 0}};
        if (poll(p, 2, 1000) <= 0) continue;
        if (p[1].revents && read(master, buf, sizeof buf) <= 0) break;  // the operator's screen, drained
        if (!p[0].revents) continue;
        ssize_t n = recv(caller, buf, sizeof buf, 0);
        if (n <= 0) break;
        double t = now();
        heard.append(buf, size_t(n));
        at.insert(at.end(), size_t(n), t);
        if (step == Welcome && heard.find("Enter To Continue:") != std::string::npos) {
            send(caller, "\r", 1, 0);
            step = Menu;
        } else if (step == Menu && heard.find("Choice: ") != std::string::npos) {
            artFrom = heard.size();
            send(caller, "A", 1, 0);
            step = Screen;
        } else if (step == Screen && wallStart == 0 && heard.find(text.substr(0, 16), artFrom) != std::string::npos) {
            // The pace has begun: from here on the door does nothing but pace.
            cpuStart = cpuSeconds(pid);
            wallStart = now();
        } else if (step == Screen && (found = heard.find(text, artFrom)) != std::string::npos) {
            cpuEnd = cpuSeconds(pid);
            wallEnd = now();
            send(caller, "x", 1, 0);
            step = Back;
        } else if (step == Back && heard.find("Choice: ", found + text.size()) != std::string::npos) {
            send(caller, "-", 1, 0);
            step = Leaving;
        }
    }
    // The door says goodbye and ends; whatever it still writes is read.
    for (double until = now() + 10; now() < until;) {
        pollfd p[2] = {{caller, POLLIN, 0}, {master, POLLIN, 0}};
        poll(p, 2, 100);
        if (p[0].revents && recv(caller, buf, sizeof buf, 0) <= 0 && p[1].revents == 0) break;
        if (p[1].revents && read(master, buf, sizeof buf) <= 0) break;
    }
    if (caller >= 0) close(caller);
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(master);
    if (found == std::string::npos) return f;
    double first = at[found], last = at[found + text.size() - 1];
    f.rateVsNominal = last > first ? double(text.size() - 1) / (last - first) / (baud / 10.0) : 0;
    for (size_t i = found + 1; i < found + text.size(); ++i) f.largestGapMs = std::max(f.largestGapMs, (at[i] - at[i - 1]) * 1000);
    f.cpuPercent = wallEnd > wallStart ? 100 * (cpuEnd - cpuStart) / (wallEnd - wallStart) : 0;
    f.ok = true;
    return f;
}

// The floor beneath the door's CPU: the least a paced sender does, in a process of its own
// on the same kind of socket, measured the same way. Each wake waits in poll on the socket
// (as the door waits for a key) until the next byte's moment or the step after the last
// send, then sends what is due. Most of what a byte costs is the kernel's: the wake, and
// on loopback the caller's side of the delivery, which is charged to the sender.
double floorCpuPercent(int baud, const std::string& text) {
    sockaddr_in addr{};
    int server = listenOnLoopback(addr);
    if (server < 0) return 0;
    pid_t pid = fork();
    if (pid == 0) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(1);
        const double start = now(), step = 0.004;
        double last = -1;
        for (size_t sent = 0; sent < text.size();) {
            double at = now() - start;
            size_t due = std::min(text.size(), size_t(at * baud / 10) + 1);
            if (due > sent && at >= last + step) {
                send(fd, text.data() + sent, due - sent, MSG_NOSIGNAL);
                sent = due;
                last = at;
                continue;
            }
            double wake = std::max(double(sent) * 10 / baud, last + step);
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, std::max(1, int(std::ceil((wake - at) * 1000))));
        }
        _exit(0);
    }
    int caller = acceptOne(server);
    double cpuStart = -1, cpuEnd = 0, wallStart = 0, wallEnd = 0;
    size_t heard = 0;
    char buf[4096];
    for (ssize_t n; caller >= 0 && heard < text.size() && (n = recv(caller, buf, sizeof buf, 0)) > 0;) {
        heard += size_t(n);
        if (cpuStart < 0) {
            cpuStart = cpuSeconds(pid);
            wallStart = now();
        }
        if (heard >= text.size()) {
            cpuEnd = cpuSeconds(pid);
            wallEnd = now();
        }
    }
    if (caller >= 0) close(caller);
    int status = 0;
    waitpid(pid, &status, 0);
    return wallEnd > wallStart ? 100 * (cpuEnd - cpuStart) / (wallEnd - wallStart) : 0;
}

// Beneath that floor: a process that only wakes 240 times a second from a timed wait, as
// a pace of 2400 must, and does nothing else. What a wake costs is the machine's (a
// virtual machine's timer is dear), and no sender can do with fewer.
double wakesOnlyCpuPercent() {
    pid_t pid = fork();
    if (pid == 0) {
        for (int i = 0; i < 240 * 5; ++i) poll(nullptr, 0, 4);
        _exit(0);
    }
    double cpuStart = cpuSeconds(pid), wallStart = now();
    int status = 0;
    // The child's figures are read just before it ends: it is reaped only after.
    siginfo_t info{};
    waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT);
    double cpu = cpuSeconds(pid) - cpuStart, wall = now() - wallStart;
    waitpid(pid, &status, 0);
    return wall > 0 ? 100 * cpu / wall : 0;
}

// anstype on a pty, its output read as a terminal reads it.
Figures anstypeOnAPty(int baud, size_t bytes) {
    Figures f;
    int master = -1;
    double start = now();
    pid_t pid = onPty({ANSTYPE_BIN, "--baud", std::to_string(baud), "SCREEN.ANS"}, master);
    char buf[65536];
    // Its start-up (the program loaded, the terminal looked at) is not the pace's: the CPU
    // is counted from the first paint on.
    double cpuStart = -1, wallStart = 0;
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) {
        if (cpuStart < 0) {
            cpuStart = cpuSeconds(pid);
            wallStart = now();
        }
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    double end = now();
    close(master);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || cpuStart < 0) return f;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    f.rateVsNominal = (double(bytes) * 10 / baud) / (end - start);
    double cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime) - cpuStart;
    f.cpuPercent = end > wallStart ? 100 * cpu / (end - wallStart) : 0;
    f.ok = true;
    return f;
}

void prepare(std::string& text, bool& real) {
    text = screenText(real);
    std::ofstream(scratch + "/SCREEN.ANS", std::ios::binary) << text;
    std::ofstream(scratch + "/DOOR32.SYS", std::ios::binary)
        << "2\r\n-1\r\n38400\r\nBench Board\r\n7\r\nAnn Caller\r\nannie\r\n50\r\n60\r\n1\r\n2\r\n";
}

void BM_PaceDoorCaller(benchmark::State& state) {
    std::string text;
    bool real = false;
    prepare(text, real);
    Figures f;
    double floor = 0, wakes = 0;
    for (auto _ : state) {
        f = doorCaller(int(state.range(0)), text);
        floor = floorCpuPercent(int(state.range(0)), text);
        wakes = wakesOnlyCpuPercent();
    }
    if (!f.ok) {
        state.SkipWithError("the door did not show the screen to its caller");
        return;
    }
    report(state, f, real);
    state.counters["floor_cpu_percent"] = floor;
    state.counters["floor_cpu_vs_2pct"] = floor / 2;
    state.counters["wakes_cpu_percent"] = wakes;
    state.counters["wakes_cpu_vs_2pct"] = wakes / 2;
    state.counters["cpu_vs_floor"] = floor > 0 ? f.cpuPercent / floor : 0;
}
BENCHMARK(BM_PaceDoorCaller)->Arg(2400)->Arg(9600)->Arg(38400)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_PaceAnstype(benchmark::State& state) {
    std::string text;
    bool real = false;
    prepare(text, real);
    Figures f;
    for (auto _ : state) f = anstypeOnAPty(int(state.range(0)), text.size());
    if (!f.ok) {
        state.SkipWithError("anstype failed");
        return;
    }
    report(state, f, real);
}
BENCHMARK(BM_PaceAnstype)->Arg(2400)->Arg(9600)->Arg(38400)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    return benchdir::runBenchmarksIn(scratch, benchdir::tempBase(), "pace-bench", argc, argv);
}
