// anstype --png against the renderer users otherwise make pictures of ANSI art with
// (Debian's ansilove, when it is installed), one process per file over generated board art
// (and the shared art, where it is there); and the peak memory of a tall picture against a
// short one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ansi_sides.h"
#include "board_art.h"
#include "child_run.h"
#include "scratch_dir.h"

namespace {

std::string scratch;

std::vector<std::string> sharedArt() {
    std::vector<std::string> files;
    for (const auto& f : ansibench::sharedArtFiles(".ans")) files.push_back(f.string());
    return files;
}

// Forty small files of generated board art, about as many as the shared art holds.
std::vector<std::string> boardArt() {
    std::vector<std::string> files;
    std::filesystem::create_directories(scratch + "/board");
    int n = 0;
    for (const std::string& art : ansibench::BoardArt().files(40)) {
        files.push_back(scratch + "/board/" + std::to_string(++n) + ".ANS");
        std::ofstream(files.back(), std::ios::binary) << art;
    }
    return files;
}

bool onPath(const std::string& program) {
    return benchchild::run({"sh", "-c", "command -v " + program + " >/dev/null"}) == 0;
}

// Seconds for every file, one process each, writing new pictures; -1 when one failed.
double secondsFor(const std::vector<std::string>& files, const std::vector<std::string>& before,
                  const std::string& out, const std::vector<std::string>& after = {}) {
    auto start = std::chrono::steady_clock::now();
    for (const std::string& file : files) {
        std::filesystem::remove(out);
        std::vector<std::string> args = before;
        args.push_back(file);
        args.insert(args.end(), after.begin(), after.end());
        if (benchchild::run(args) != 0) return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void pngAgainstTheUsualRenderer(benchmark::State& state, const std::vector<std::string>& files) {
    if (files.empty()) {
        state.SkipWithError("no shared art");
        return;
    }
    if (!onPath("ansilove")) {
        state.SkipWithError("ansilove is not installed");
        return;
    }
    const std::string ours = scratch + "/ours.png", theirs = scratch + "/theirs.png";
    for (auto _ : state) {
        // The fastest of seven rounds each, in turn: the machine is shared, and other work
        // on it only ever slows a round down.
        double oursBest = 1e300, theirsBest = 1e300;
        for (int round = 0; round < 7; ++round) {
            double a = secondsFor(files, {ANSTYPE_BIN, "--png", "-o", ours}, ours);
            double b = secondsFor(files, {"ansilove", "-q", "-o", theirs}, theirs);
            if (a < 0 || b < 0) {
                state.SkipWithError(a < 0 ? "anstype --png failed" : "ansilove failed");
                return;
            }
            oursBest = std::min(oursBest, a);
            theirsBest = std::min(theirsBest, b);
        }
        state.SetIterationTime(oursBest);
        state.counters["files"] = static_cast<double>(files.size());
        state.counters["anstype_ms_per_file"] = oursBest * 1000 / static_cast<double>(files.size());
        state.counters["ansilove_ms_per_file"] = theirsBest * 1000 / static_cast<double>(files.size());
        // The goal: at least 3.
        state.counters["speed_vs_ansilove"] = theirsBest / oursBest;
    }
}

void BM_PngAgainstTheUsualRenderer(benchmark::State& state) { pngAgainstTheUsualRenderer(state, boardArt()); }
BENCHMARK(BM_PngAgainstTheUsualRenderer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PngSharedArtAgainstTheUsualRenderer(benchmark::State& state) {
    pngAgainstTheUsualRenderer(state, sharedArt());
}
BENCHMARK(BM_PngSharedArtAgainstTheUsualRenderer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Rows of every colour, each ended as DOS ends a line, written a row at a time so that
// this process stays small.
void writeArt(const std::string& path, int rows) {
    std::ofstream out(path, std::ios::binary);
    for (int r = 0; r < rows; ++r) {
        std::string row;
        for (int c = 0; c < 79; ++c)
            row += "\x1b[" + std::to_string(30 + (r + c) % 8) + ";" + std::to_string(40 + c % 8) + "m" + char(0xB0 + c % 4);
        out << row << "\r\n";
    }
}

// The peak resident memory of one anstype --png run, in kB, or -1. GNU time reads it: a
// child started from this process would count this process's own pages as well.
long peakKb(const std::string& art) {
    const std::string report = scratch + "/rss";
    if (benchchild::run({"/usr/bin/time", "-f", "%M", "-o", report, ANSTYPE_BIN, "--png", art}) != 0) return -1;
    long kb = -1;
    std::ifstream(report) >> kb;
    return kb;
}

void BM_PngPeakMemoryTallAgainstShort(benchmark::State& state) {
    if (!std::filesystem::exists("/usr/bin/time")) {
        state.SkipWithError("GNU time is not installed");
        return;
    }
    const std::string shortArt = scratch + "/SHORT.ANS", tallArt = scratch + "/TALL.ANS";
    writeArt(shortArt, 25);
    writeArt(tallArt, 10000);
    long shortKb = -1, tallKb = -1;
    for (auto _ : state) {
        shortKb = peakKb(shortArt);
        tallKb = peakKb(tallArt);
        if (shortKb <= 0 || tallKb <= 0) state.SkipWithError("anstype --png failed");
    }
    state.counters["maxrss_25_rows_kB"] = static_cast<double>(shortKb);
    state.counters["maxrss_10000_rows_kB"] = static_cast<double>(tallKb);
    // The goal: at most 2.
    state.counters["tall_vs_short_rss"] = static_cast<double>(tallKb) / static_cast<double>(std::max(shortKb, 1L));
}
BENCHMARK(BM_PngPeakMemoryTallAgainstShort)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return benchdir::runBenchmarksIn(scratch, benchdir::inMemory(), "picturebench", argc, argv);
}
