// A program run as a process of its own for a benchmark, and what it cost.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace benchchild {

struct Files {
    std::string out = "/dev/null";  // standard output, made or emptied
    std::string in;                 // standard input; empty: the benchmark's own
    std::string dir;                // where it runs; empty: here
};

struct Cost {
    long maxrssKb = 0;      // peak resident set
    double cpuSeconds = 0;  // user and system
};

// Runs args, the program looked up on the PATH; answers its exit status, or -1.
inline int run(const std::vector<std::string>& args, const Files& files = {}, Cost* cost = nullptr) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!files.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, files.dir.c_str());
    if (!files.in.empty()) posix_spawn_file_actions_addopen(&actions, 0, files.in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, files.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (cost) {
        auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
        };
        cost->maxrssKb = usage.ru_maxrss;
        cost->cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace benchchild
