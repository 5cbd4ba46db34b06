// The trimmer's costs: a run on a 100 MB file of long lines against the same work done by
// the tools a user has (cat four times for the passes, anstype twice for the displays),
// all with their output to /dev/null, in the same run; and its peak memory for a file of
// one 1 MB line against one of one 100 MB line. The files are made in a scratch
// directory at run time (in /dev/shm unless TMPDIR names one) and removed afterwards.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child_run.h"
#include "scratch_dir.h"

namespace {

constexpr int64_t MB = 1024 * 1024;
std::string scratch;

// Art-like bytes: colour changes, blocks, cursor moves; never a CR, LF or Ctrl-Z.
void fillArt(std::string& out, size_t n, uint64_t& seed) {
    static const char* pieces[] = {"\x1b[1;31m", "\xdb\xdb\xb2\xb1\xb0", "\x1b[0;44;37m", " \xc4\xc4\xcd ", "\x1b[5C", "VELDRA "};
    while (n > 0) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        std::string_view piece = pieces[(seed >> 33) % 6];
        piece = piece.substr(0, std::min(piece.size(), n));
        out += piece;
        n -= piece.size();
    }
}

// size bytes of lines between minLine and maxLine bytes long, then empty lines to cut.
// Written a piece at a time: the children's peak memory must not include ours.
void makeArtFile(const std::string& path, int64_t size, size_t minLine, size_t maxLine) {
    FILE* f = std::fopen(path.c_str(), "wb");
    uint64_t seed = 42;
    std::string piece;
    for (int64_t written = 0; written < size;) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        size_t n = minLine + (seed >> 33) % (maxLine - minLine + 1);
        n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), size - written));
        written += static_cast<int64_t>(n);
        while (n > 0) {
            size_t part = std::min<size_t>(n, 64 * 1024);
            piece.clear();
            fillArt(piece, part, seed);
            std::fwrite(piece.data(), 1, piece.size(), f);
            n -= part;
        }
        std::fputs("\r\n", f);
    }
    std::fputs("\r\n\r\n\r\n\r\n\r\n", f);
    std::fclose(f);
}

double secondsOf(const std::function<bool()>& work, bool& ok) {
    auto start = std::chrono::steady_clock::now();
    ok = work() && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A fresh copy of the art under the name the run trims, and no backup.
void resetDir(const std::string& dir, const std::string& original) {
    std::filesystem::remove(dir + "/BACKUP.ANS");
    std::filesystem::copy_file(original, dir + "/ART.ANS", std::filesystem::copy_options::overwrite_existing);
}

// A key waiting ends the two one-second pauses at once, as an impatient user would. Each
// benchmark makes it, so that either runs alone.
std::string makeKeyFile() {
    const std::string key = scratch + "/key";
    std::FILE* k = std::fopen(key.c_str(), "w");
    std::fputs("x", k);
    std::fclose(k);
    return key;
}

void BM_TrimAgainstCatAndAnstype(benchmark::State& state) {
    const std::string dir = scratch + "/long";
    std::filesystem::create_directories(dir);
    const std::string original = scratch + "/long.orig", key = makeKeyFile();
    makeArtFile(original, 100 * MB, 4 * 1024, 64 * 1024);
    const auto resultSize = std::filesystem::file_size(original) - 4 * 2 + 12;
    double trimTotal = 0, toolsTotal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetDir(dir, original);
        state.ResumeTiming();
        bool ok = true;
        const benchchild::Files files{.in = key, .dir = dir};
        double t = secondsOf([&] { return benchchild::run({ZAPTAIL_BIN, "ART.ANS"}, files) == 0; }, ok);
        double tools = secondsOf(
            [&] {
                bool good = true;
                for (int i = 0; i < 4; ++i) good = benchchild::run({"cat", original}, files) == 0 && good;
                for (int i = 0; i < 2; ++i) good = benchchild::run({ANSTYPE_BIN, original}, files) == 0 && good;
                return good;
            },
            ok);
        if (!ok || std::filesystem::file_size(dir + "/ART.ANS") != resultSize ||
            std::filesystem::file_size(dir + "/BACKUP.ANS") != std::filesystem::file_size(original))
            state.SkipWithError("a run failed or trimmed wrongly");
        trimTotal += t;
        toolsTotal += tools;
        state.SetIterationTime(t);
    }
    state.counters["zaptail_s"] = trimTotal / state.iterations();
    state.counters["cat4_anstype2_s"] = toolsTotal / state.iterations();
    // The goal: at most 1.5.
    state.counters["time_vs_tools"] = trimTotal / toolsTotal;
    std::filesystem::remove_all(dir);
    std::filesystem::remove(original);
}
BENCHMARK(BM_TrimAgainstCatAndAnstype)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TrimPeakMemory(benchmark::State& state) {
    const std::string small = scratch + "/small", large = scratch + "/large", key = makeKeyFile();
    std::filesystem::create_directories(small);
    std::filesystem::create_directories(large);
    makeArtFile(small + ".orig", 1 * MB, 1 * MB, 1 * MB);
    makeArtFile(large + ".orig", 100 * MB, 100 * MB, 100 * MB);
    benchchild::Cost smallRun, largeRun;
    for (auto _ : state) {
        resetDir(small, small + ".orig");
        resetDir(large, large + ".orig");
        if (benchchild::run({ZAPTAIL_BIN, "ART.ANS"}, {.in = key, .dir = small}, &smallRun) != 0 ||
            benchchild::run({ZAPTAIL_BIN, "ART.ANS"}, {.in = key, .dir = large}, &largeRun) != 0)
            state.SkipWithError("a run failed");
    }
    state.counters["maxrss_1MB_line_kB"] = static_cast<double>(smallRun.maxrssKb);
    // The goal: no more than the small one's.
    state.counters["maxrss_100MB_line_kB"] = static_cast<double>(largeRun.maxrssKb);
    state.counters["growth_kB"] = static_cast<double>(largeRun.maxrssKb - smallRun.maxrssKb);
    for (const std::string& d : {small, large}) {
        std::filesystem::remove_all(d);
        std::filesystem::remove(d + ".orig");
    }
}
BENCHMARK(BM_TrimPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return benchdir::runBenchmarksIn(scratch, benchdir::tempBase(benchdir::inMemory()), "zaptailbench", argc, argv);
}
