// The trimmer's fault table, run as a program: a full disk at each of its writes, a
// file-size limit, a real full disk, a read-only folder, and SIGINT, SIGTERM and SIGHUP
// right after each of its file steps (each write, rename and delete). After each case: the
// user's files, what is left over, the message and the exit status. The steps are found
// by tracing the run's system calls, so every case hits its step exactly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <sys/user.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "KitPaths.h"
#include "SauceFixture.h"
#include "ScratchDir.h"

namespace {

const std::string RT = "\x1b[0m\x1b[255D\r\n";
using Files = std::map<std::string, std::string>;

// Art of more than one write's worth (the run writes 256 KB at a time), three empty
// lines and a SAUCE trailer.
std::string artLines() {
    std::string s;
    for (int i = 0; i < 14000; ++i) s += "\x1b[1;3" + std::to_string(i % 8) + "m\xdb\xdb\xb1\xb0 row " + std::to_string(i) + "\r\n";
    return s;
}
const std::string Art = artLines();
const std::string Kool = Art + "\r\n\r\n\r\n" + saucefixture::trailer(saucefixture::Fields{});

Files filesIn(const std::string& dir) {
    Files out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out[e.path().filename().string()] = ScratchDir::read(e.path().string());
    return out;
}

struct Ran {
    bool exited = false;
    int code = -1;       // the exit status when it exited
    int signal = 0;      // the signal that ended it
    std::string screen;  // standard output
    std::string said;    // standard error
};

enum class Fault { None, FullDiskAtWrite, SignalAfterStep };

struct Plan {
    Fault fault = Fault::None;
    int at = 0;  // the write (FullDiskAtWrite) or the step (SignalAfterStep), from 1
    int sig = 0;
    rlim_t sizeLimit = RLIM_INFINITY;
    bool asNobody = false;  // for a read-only folder, which root could write anyway
    bool trace = true;
};

#if defined(__x86_64__)
constexpr bool Traceable = true;

// A write to a file on the disk: the sanitizers' runtime probes memory by writing into a
// pipe of its own, which is no step of the run.
bool isWrite(pid_t pid, const user_regs_struct& r) {
    long nr = static_cast<long>(r.orig_rax);
    if ((nr != SYS_write && nr != SYS_pwrite64 && nr != SYS_writev) || r.rdi <= 2) return false;
    struct stat st {};
    const std::string fd = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(r.rdi);
    return stat(fd.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isStep(pid_t pid, const user_regs_struct& r) {
    long nr = static_cast<long>(r.orig_rax);
    return isWrite(pid, r) || nr == SYS_rename || nr == SYS_renameat || nr == SYS_renameat2 || nr == SYS_unlink ||
           nr == SYS_unlinkat || nr == SYS_link || nr == SYS_linkat;
}
#else
constexpr bool Traceable = false;
#endif

// Runs zaptail KOOL.ANS in dir with a key waiting for each pause; its standard error goes
// to a file in logs, its screen through a pipe (a file would meet the file-size limit).
// Counts the run's writes and steps into the given counters.
Ran run(const std::string& dir, const std::string& logs, const Plan& plan, int* writes = nullptr, int* steps = nullptr) {
    int keys[2], screen[2];
    if (pipe(keys) != 0 || pipe(screen) != 0) return {};
    if (write(keys[1], "xx", 2) != 2) return {};
    const std::string err = logs + "/err";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(keys[0], STDIN_FILENO);
        dup2(screen[1], STDOUT_FILENO);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        close(screen[0]);
        if (chdir(dir.c_str()) != 0) _exit(97);
        rlimit limit{plan.sizeLimit, plan.sizeLimit};
        if (plan.sizeLimit != RLIM_INFINITY) setrlimit(RLIMIT_FSIZE, &limit);
        if (plan.asNobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(98);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the leak check cannot run traced
        if (plan.trace) {
            if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(99);
            raise(SIGSTOP);
        }
        const std::string bin = kitpaths::bin() + "/zaptail";
        execl(bin.c_str(), "zaptail", "KOOL.ANS", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(keys[0]);
    close(screen[1]);
    std::string shown;
    std::thread reader([&] {
        char buf[65536];
        for (ssize_t n; (n = read(screen[0], buf, sizeof buf)) > 0;) shown.append(buf, static_cast<size_t>(n));
    });
    int status = 0;
#if defined(__x86_64__)
    if (plan.trace) {
        waitpid(pid, &status, 0);
        if (WIFSTOPPED(status)) {
            ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
            bool execed = false, inCall = false, failing = false, counted = false;
            int nWrites = 0, nSteps = 0, deliver = 0;
            for (;;) {
                ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
                deliver = 0;
                waitpid(pid, &status, 0);
                if (!WIFSTOPPED(status)) break;
                const int stop = WSTOPSIG(status);
                if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
                    execed = true;
                    continue;
                }
                if (stop != (SIGTRAP | 0x80)) {
                    deliver = stop;  // the run's own signals go on to it
                    continue;
                }
                user_regs_struct r{};
                ptrace(PTRACE_GETREGS, pid, nullptr, &r);
                if (!inCall) {
                    inCall = true;
                    counted = execed && isStep(pid, r);
                    if (!counted) continue;
                    ++nSteps;
                    if (isWrite(pid, r)) ++nWrites;
                    if (plan.fault == Fault::FullDiskAtWrite && isWrite(pid, r) && nWrites == plan.at) {
                        r.orig_rax = static_cast<unsigned long long>(-1);  // the write does not happen
                        ptrace(PTRACE_SETREGS, pid, nullptr, &r);
                        failing = true;
                    }
                    continue;
                }
                inCall = false;
                if (failing) {
                    r.rax = static_cast<unsigned long long>(-ENOSPC);
                    ptrace(PTRACE_SETREGS, pid, nullptr, &r);
                    ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
                    break;
                }
                if (counted && plan.fault == Fault::SignalAfterStep && nSteps == plan.at) {
                    ptrace(PTRACE_DETACH, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(plan.sig)));
                    break;
                }
            }
            if (writes) *writes = nWrites;
            if (steps) *steps = nSteps;
            if (WIFSTOPPED(status)) waitpid(pid, &status, 0);
        }
    } else {
        waitpid(pid, &status, 0);
    }
#else
    waitpid(pid, &status, 0);
#endif
    close(keys[1]);
    reader.join();
    close(screen[0]);
    Ran r;
    r.exited = WIFEXITED(status);
    r.code = r.exited ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.screen = shown;
    r.said = ScratchDir::read(err);
    return r;
}

// Where the tests run: traced, and able to trace.
bool tracingWorks(std::string& why) {
    if (!Traceable) {
        why = "the step tracer reads x86-64 registers only";
        return false;
    }
    ScratchDir dir(ScratchDir::Stay), logs(ScratchDir::Stay);
    ScratchDir::write((dir / "KOOL.ANS").string(), "art\r\n\r\n");
    Ran r = run(dir.path(), logs.path(), Plan{});
    if (r.exited && r.code == 99) {
        why = "tracing a child is not allowed here";
        return false;
    }
    return true;
}

// The run as it goes when nothing fails: its writes and steps, and its result.
struct Baseline {
    int writes = 0, steps = 0;
    std::string result;
};

Baseline baseline() {
    ScratchDir dir(ScratchDir::Stay), logs(ScratchDir::Stay);
    ScratchDir::write((dir / "KOOL.ANS").string(), Kool);
    Baseline b;
    Ran r = run(dir.path(), logs.path(), Plan{}, &b.writes, &b.steps);
    EXPECT_TRUE(r.exited && r.code == 0) << r.said;
    b.result = ScratchDir::read((dir / "KOOL.ANS").string());
    EXPECT_EQ(ScratchDir::read((dir / "BACKUP.ANS").string()), Kool);
    return b;
}

TEST(ZaptailFaults, AFullDiskAtEachWriteLeavesTheFileAsItWasAndNothingElse) {
    std::string why;
    if (!tracingWorks(why)) GTEST_SKIP() << why;
    const Baseline b = baseline();
    ASSERT_GE(b.writes, 4) << "two writes a copy at least";
    for (int at = 1; at <= b.writes; ++at) {
        SCOPED_TRACE("write " + std::to_string(at) + " of " + std::to_string(b.writes));
        ScratchDir dir(ScratchDir::Stay), logs(ScratchDir::Stay);
        ScratchDir::write((dir / "KOOL.ANS").string(), Kool);
        Plan plan;
        plan.fault = Fault::FullDiskAtWrite;
        plan.at = at;
        Ran r = run(dir.path(), logs.path(), plan);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.code, 1);
        const char* step = at <= b.writes / 2 ? "first copy" : "final copy";
        EXPECT_NE(r.screen.find(std::string("Disk full in module ZAPTAIL at ") + step), std::string::npos) << r.screen;
        EXPECT_EQ(r.said, "zaptail: TEMPFILE.DAT: No space left on device; KOOL.ANS is as it was\n");
        EXPECT_EQ(filesIn(dir.path()), (Files{{"KOOL.ANS", Kool}}));
    }
}

TEST(ZaptailFaults, ASignalAfterEachStepLeavesTheFileAsItWasOrTheResult) {
    std::string why;
    if (!tracingWorks(why)) GTEST_SKIP() << why;
    const Baseline b = baseline();
    ASSERT_GE(b.steps, b.writes + 4) << "three renames and a delete besides the writes";
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        for (int at = 1; at <= b.steps; ++at) {
            SCOPED_TRACE(std::string(strsignal(sig)) + " after step " + std::to_string(at) + " of " + std::to_string(b.steps));
            ScratchDir dir(ScratchDir::Stay), logs(ScratchDir::Stay);
            ScratchDir::write((dir / "KOOL.ANS").string(), Kool);
            Plan plan;
            plan.fault = Fault::SignalAfterStep;
            plan.at = at;
            plan.sig = sig;
            Ran r = run(dir.path(), logs.path(), plan);
            EXPECT_EQ(r.signal, sig);
            if (at < b.steps) {
                EXPECT_EQ(r.said, "zaptail: interrupted; KOOL.ANS is as it was\n");
                EXPECT_EQ(filesIn(dir.path()), (Files{{"KOOL.ANS", Kool}}));
            } else {  // the result has just taken the file's name: the run is done
                EXPECT_EQ(r.said, "zaptail: interrupted; KOOL.ANS as it was is in BACKUP.ANS\n");
                EXPECT_EQ(filesIn(dir.path()), (Files{{"KOOL.ANS", b.result}, {"BACKUP.ANS", Kool}}));
            }
        }
    }
}

// Real limits, untraced: the file-size limit in the final copy, a small full tmpfs in the
// final copy (as root, where mounting is allowed), and a folder the run cannot write in.
TEST(ZaptailFaults, RealLimitsLeaveTheFileAsItWas) {
    const size_t onceCut = Art.size() + 4;  // all lines but the last
    {
        SCOPED_TRACE("a file-size limit in the final copy's reset line");
        ScratchDir dir(ScratchDir::Stay), logs(ScratchDir::Stay);
        ScratchDir::write((dir / "KOOL.ANS").string(), Kool);
        Plan plan;
        plan.trace = false;
        plan.sizeLimit = onceCut + 5;
        Ran r = run(dir.path(), logs.path(), plan);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.screen.find("Disk full in module ZAPTAIL at final copy"), std::string::npos) << r.screen;
        EXPECT_EQ(r.said, "zaptail: TEMPFILE.DAT: File too large; KOOL.ANS is as it was\n");
        EXPECT_EQ(filesIn(dir.path()), (Files{{"KOOL.ANS", Kool}}));
    }
    {
        SCOPED_TRACE("a folder the run cannot write in");
        ScratchDir dir(ScratchDir::Stay), logs(ScratchDir::Stay);
        ScratchDir::write((dir / "KOOL.ANS").string(), Kool);
        std::filesystem::permissions(dir.root, std::filesystem::perms(0555));
        Plan plan;
        plan.trace = false;
        plan.asNobody = geteuid() == 0;  // root writes in any folder
        Ran r = run(dir.path(), logs.path(), plan);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.screen.find("Permission denied in module ZAPTAIL at counting pass"), std::string::npos) << r.screen;
        EXPECT_EQ(r.said, "zaptail: TEMPFILE.DAT: Permission denied; KOOL.ANS is as it was\n");
        EXPECT_EQ(filesIn(dir.path()), (Files{{"KOOL.ANS", Kool}}));
    }
    ScratchDir disk(ScratchDir::Stay), logs(ScratchDir::Stay);
    if (geteuid() != 0 || mount("tmpfs", disk.path().c_str(), "tmpfs", 0, "size=2m") != 0)
        GTEST_SKIP() << "no tmpfs to fill (not root, or mounting refused): the real full disk is left out";
    {
        SCOPED_TRACE("a real full disk in the final copy");
        ScratchDir::write((disk / "KOOL.ANS").string(), Kool);
        // Room for the first copy and a little more, so the final copy meets the full disk.
        struct statvfs fs{};
        statvfs(disk.path().c_str(), &fs);
        const uint64_t room = uint64_t(fs.f_bavail) * fs.f_frsize;
        ScratchDir::write((disk / "FILLER").string(), std::string(room - onceCut - 64 * 1024, 'f'));
        const std::string filler = ScratchDir::read((disk / "FILLER").string());
        Plan plan;
        plan.trace = false;
        Ran r = run(disk.path(), logs.path(), plan);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.screen.find("Disk full in module ZAPTAIL at final copy"), std::string::npos) << r.screen;
        EXPECT_EQ(r.said, "zaptail: TEMPFILE.DAT: No space left on device; KOOL.ANS is as it was\n");
        EXPECT_EQ(filesIn(disk.path()), (Files{{"FILLER", filler}, {"KOOL.ANS", Kool}}));
    }
    umount(disk.path().c_str());
}

}  // namespace
