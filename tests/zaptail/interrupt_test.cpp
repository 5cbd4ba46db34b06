// The trimmer stopped by a signal, run as a program: it puts the file as it was back under
// its name, removes its own TEMPFILE.DAT only while that file is whole, and says where it is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "KitPaths.h"
#include "ScratchDir.h"

namespace {

const std::string RT = "\x1b[0m\x1b[255D\r\n";
const std::string Kool = "\x1b[1;31m\xdb\xdb art\r\n\x1b[32mmore art\r\n\r\n\r\n\r\n";
const std::string OnceCut = "\x1b[1;31m\xdb\xdb art\r\n\x1b[32mmore art\r\n\r\n\r\n";
const std::string Result = "\x1b[1;31m\xdb\xdb art\r\n\x1b[32mmore art\r\n\r\n" + RT;

bool waitUntil(const std::function<bool()>& ready) {
    for (int i = 0; i < 2000; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The program has its signal handlers, so it is past its start and in its first pause.
bool catchesSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
    return false;
}

struct Stopped {
    int signal = 0;  // the signal that ended it, 0 when it ended otherwise
    std::string stderrText;
};

// Runs zaptail KOOL.ANS in the current folder; once `when` holds, `meanwhile` runs and the
// program gets sig.
Stopped runAndStop(const std::function<bool(pid_t)>& when, const std::function<void()>& meanwhile, int sig) {
    int keys[2], err[2];
    if (pipe(keys) != 0 || pipe(err) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(keys[0], STDIN_FILENO);  // no key ever comes, so each pause lasts its second
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        const std::string bin = kitpaths::bin() + "/zaptail";
        execl(bin.c_str(), "zaptail", "KOOL.ANS", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(keys[0]);
    close(err[1]);
    bool ready = waitUntil([&] { return when(pid); });
    meanwhile();
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    close(keys[1]);
    Stopped s;
    char buf[512];
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) s.stderrText.append(buf, static_cast<size_t>(n));
    close(err[0]);
    s.signal = ready && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return s;
}

bool inSecondPause(pid_t) {
    return std::filesystem::exists("BACKUP.ANS") && ScratchDir::read("TEMPFILE.DAT") == Result;
}

TEST(ZaptailInterrupted, RemovesOnlyItsOwnWorkFileWhileTheFileIsWhole) {
    struct Case {
        const char* name;
        int sig;
        std::function<bool(pid_t)> when;
        std::function<void()> meanwhile;
        std::string said;
        std::string kool, backup, work;  // "" where the name holds nothing
    } cases[] = {
        {"in the first pause, a TEMPFILE.DAT of the user's made meanwhile", SIGINT, catchesSignals,
         [] { ScratchDir::write("TEMPFILE.DAT", "mine"); }, "zaptail: interrupted; KOOL.ANS is as it was\n", Kool, "",
         "mine"},
        {"in the second pause: the file goes back under its name, the rest goes", SIGTERM, inSecondPause, [] {},
         "zaptail: interrupted; KOOL.ANS is as it was\n", Kool, "", ""},
        {"in the second pause with the backup changed: TEMPFILE.DAT stays", SIGHUP, inSecondPause,
         [] { std::ofstream("BACKUP.ANS", std::ios::app) << "changed"; },
         "zaptail: interrupted; KOOL.ANS as it was is neither under its name nor in BACKUP.ANS, so TEMPFILE.DAT is kept\n",
         OnceCut, Kool + "changed", Result},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        ScratchDir::write("KOOL.ANS", Kool);
        Stopped s = runAndStop(c.when, c.meanwhile, c.sig);
        EXPECT_EQ(s.signal, c.sig);
        EXPECT_EQ(s.stderrText, c.said);
        for (const auto& [name, bytes] : {std::pair{"KOOL.ANS", c.kool}, {"BACKUP.ANS", c.backup}, {"TEMPFILE.DAT", c.work}}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(std::filesystem::exists(name), !bytes.empty());
            if (!bytes.empty()) {
                EXPECT_EQ(ScratchDir::read(name), bytes);
            }
        }
    }
}

}  // namespace
