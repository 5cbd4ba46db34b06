// What waiting for a key costs: a door sits in getKey for 10 seconds, once as a local
// door and once with a caller on a telnet link, on a real terminal (a pty) with the real
// clock. Prints the CPU time (user + system) the door used during the wait. Then how fast
// the door takes a caller's paste of 10 KB, key by key with an echo, against the 3840
// characters a second of a 38400 bps line.
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DoorKit.h"
#include "HostFiles.h"
#include "Link.h"

namespace {

constexpr int WaitSeconds = 10;
constexpr int PasteSize = 10000;
constexpr double LineRate = 3840;  // characters a second at 38400 bps
// At most 0.05% of a core.
constexpr double GoalCpuSeconds = WaitSeconds * 0.0005;

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The door, on the pty as its terminal: reports "W" as it starts to wait, then the figures.
[[noreturn]] void runDoorSide(int slave, int report, int speed, bool paste) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    setenv("TERM", "xterm", 1);
    int code = platform::runMain([&] {
        return doorkit::runDoor([&] {
            doorkit::initDoor(1, speed, "Bench Caller", "", 3600, doorkit::EmulationMode::Ansi, 25);
            doorkit::writeLine("Waiting for a key...", 1);
            platform::writeAll(report, "W");
            double cpu0 = cpuSeconds(), wall0 = wallSeconds();
            uint8_t key = doorkit::getKey();
            if (paste) {
                // From the first key on: the rest of the paste, each key echoed.
                wall0 = wallSeconds();
                cpu0 = cpuSeconds();
                for (int i = 1; i < PasteSize; ++i) {
                    char echo = char(key);
                    doorkit::writeText(std::string_view(&echo, 1));
                    key = doorkit::getKey();
                }
            }
            double cpu = cpuSeconds() - cpu0, wall = wallSeconds() - wall0;
            char line[128];
            std::snprintf(line, sizeof line, "%.4f %.2f %d\n", cpu, wall, key);
            platform::writeAll(report, line);
            doorkit::exitDoor();
            return 0;
        });
    });
    _exit(code);
}

// Runs one door, waiting or taking a paste; answers the door's CPU and wall seconds and
// its last key, or false when it gave no figures.
bool runOne(bool withLink, bool paste, double& cpu, double& wall, int& key) {
    int master = -1, slave = -1;
    winsize size{25, 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return false;
    int report[2];
    if (pipe(report) != 0) return false;
    int line[2] = {-1, -1};
    if (withLink && socketpair(AF_UNIX, SOCK_STREAM, 0, line) != 0) return false;
    if (withLink) setenv("DOOR_COM1", ("telnet:" + std::to_string(line[0])).c_str(), 1);

    pid_t child = fork();
    if (child == 0) {
        close(master);
        close(report[0]);
        if (withLink) close(line[1]);
        runDoorSide(slave, report[1], withLink ? 38400 : 0, paste);
    }
    close(slave);
    close(report[1]);
    if (withLink) close(line[0]);

    // Keep the terminal and the caller's side read, so that the door never blocks on
    // output; press the key WaitSeconds after the door began to wait.
    std::string result;
    double pressAt = -1;
    bool pressed = false;
    for (;;) {
        pollfd p[3] = {{master, POLLIN, 0}, {report[0], POLLIN, 0}, {withLink ? line[1] : -1, POLLIN, 0}};
        int timeout = pressAt < 0 || pressed ? 1000 : int((pressAt - wallSeconds()) * 1000) + 1;
        poll(p, 3, timeout < 0 ? 0 : timeout);
        char buffer[4096];
        if (p[0].revents && read(master, buffer, sizeof buffer) <= 0) break;
        if (p[2].revents && read(line[1], buffer, sizeof buffer) <= 0) break;
        if (p[1].revents) {
            ssize_t n = read(report[0], buffer, sizeof buffer);
            if (n <= 0) break;
            result.append(buffer, size_t(n));
            if (pressAt < 0 && result.find('W') != std::string::npos)
                pressAt = wallSeconds() + (paste ? 0.2 : WaitSeconds);
            if (result.find('\n') != std::string::npos) break;
        }
        if (pressAt >= 0 && !pressed && wallSeconds() >= pressAt) {
            platform::writeAll(withLink ? line[1] : master, paste ? std::string(PasteSize, 'p') : std::string("k"));
            pressed = true;
        }
    }
    // Let the door finish its orderly end while its output is still read.
    for (int i = 0; i < 50 && waitpid(child, nullptr, WNOHANG) == 0; ++i) {
        pollfd p[2] = {{master, POLLIN, 0}, {withLink ? line[1] : -1, POLLIN, 0}};
        poll(p, 2, 100);
        char buffer[4096];
        if (p[0].revents) (void)!read(master, buffer, sizeof buffer);
        if (p[1].revents) (void)!read(line[1], buffer, sizeof buffer);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(master);
    close(report[0]);
    if (withLink) close(line[1]);
    unsetenv("DOOR_COM1");

    cpu = -1;
    wall = 0;
    key = 0;
    size_t w = result.find('W');
    return w != std::string::npos && std::sscanf(result.c_str() + w + 1, "%lf %lf %d", &cpu, &wall, &key) == 3;
}

// A door waiting for a key: answers whether it stayed under the goal.
bool measure(const char* label, bool withLink) {
    double cpu, wall;
    int key;
    if (!runOne(withLink, false, cpu, wall, key)) {
        std::printf("%-24s no figures: the door did not finish its wait\n", label);
        return false;
    }
    bool ok = cpu < GoalCpuSeconds && key == 'k';
    std::printf("%-24s %.4f s CPU during %.2f s in getKey: %.3f%% of a core (goal at most 0.05%%)%s\n", label, cpu,
                wall, wall > 0 ? 100 * cpu / wall : 0.0, ok ? "" : "  <-- over the goal");
    return ok;
}

// A caller's paste over the telnet link: answers whether the door kept up with the line.
bool measurePaste() {
    const char* label = "caller's 10 KB paste";
    double cpu, wall;
    int key;
    if (!runOne(true, true, cpu, wall, key)) {
        std::printf("%-24s no figures: the door did not take the paste\n", label);
        return false;
    }
    double rate = wall > 0 ? (PasteSize - 1) / wall : 0;
    bool ok = rate >= LineRate && key == 'p';
    std::printf("%-24s %.0f keys/s taken and echoed (%.3f s, %.3f s CPU): %.1fx a 38400 bps line (goal at least 1x)%s\n",
                label, rate, wall, cpu, rate / LineRate, ok ? "" : "  <-- below the line rate");
    return ok;
}

}  // namespace

int main() {
    std::printf("getKey waiting %d seconds for a key\n", WaitSeconds);
    bool local = measure("local door", false);
    bool linked = measure("caller on a telnet link", true);
    bool paste = measurePaste();
    return local && linked && paste ? 0 : 1;
}
