// A benchmark run's scratch folder: made fresh before the benchmarks, removed after.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace benchdir {

// TMPDIR when set, else fallback.
inline std::string tempBase(const char* fallback = "/tmp") {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : fallback;
}

// /dev/shm where the machine has it, else /tmp: in memory, the figures are the programs'
// work, not how fast a busy disk takes the writes.
inline const char* inMemory() {
    return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
}

// Sets scratch to a new base/name.XXXXXX, runs the benchmarks and removes the folder.
// 1 when the folder cannot be made.
inline int runBenchmarksIn(std::string& scratch, const std::string& base, const char* name, int argc, char** argv) {
    std::string pattern = base + "/" + name + ".XXXXXX";
    if (!mkdtemp(pattern.data())) return 1;
    scratch = pattern;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(scratch);
    return 0;
}

}  // namespace benchdir
