// The pack viewer's costs: decompiling against cat copying the same bytes, the peak
// memory of decompiling a small and a very large entry, showing a 64 KB screen, and
// refusing 50 MB of junk against cat reading it.
// The packs are made in a scratch directory at run time and removed afterwards.
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "HeadlessMachine.h"
#include "PackReader.h"
#include "PackWriter.h"
#include "Packview.h"
#include "child_run.h"
#include "scratch_dir.h"

namespace {

constexpr int64_t MB = 1024 * 1024;
std::string scratch;

// Screen-like bytes: colour changes, blocks and line ends, no pause markers.
void fillArt(uint8_t* p, size_t n, uint64_t seed) {
    static const char* pieces[] = {"\x1b[1;31m", "\xdb\xdb\xb2\xb1\xb0", "\x1b[0;44;37m", " \xc4\xc4\xcd ", "\r\n", "VELDRA "};
    size_t i = 0;
    while (i < n) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const char* piece = pieces[(seed >> 33) % 6];
        for (const char* c = piece; *c && i < n; ++c) p[i++] = static_cast<uint8_t>(*c);
    }
}

// Writes dir/VELDRA.PAC with one entry per size, streamed a chunk at a time.
void makePack(const std::string& dir, const std::vector<int64_t>& sizes) {
    std::filesystem::create_directories(dir);
    const std::string key = "bench key text";
    std::vector<packview::PackEntry> records;
    int64_t offset = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        records.push_back(packview::makeEntry("E" + std::to_string(i), static_cast<uint8_t>('a' + i),
                                              static_cast<int32_t>(offset), static_cast<int32_t>(sizes[i])));
        offset += sizes[i];
    }
    std::string head = packview::packHead("bench pack\r\n", key, records, 0);
    FILE* f = std::fopen((dir + "/VELDRA.PAC").c_str(), "wb");
    std::fwrite(head.data(), 1, head.size(), f);
    uint8_t chunk[packview::ChunkSize];
    for (size_t i = 0; i < sizes.size(); ++i) {
        for (int64_t at = 0; at < sizes[i]; at += packview::ChunkSize) {
            size_t n = static_cast<size_t>(std::min<int64_t>(packview::ChunkSize, sizes[i] - at));
            fillArt(chunk, n, static_cast<uint64_t>(at) + i);
            packview::scrambleChunk(std::span(chunk, n), key);
            std::fwrite(chunk, 1, n, f);
        }
    }
    std::fclose(f);
}

int decompileIn(const std::string& dir) {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    platform::HeadlessMachine m;
    m.type(packview::decompilePassword() + "\r");
    int code = m.run([] { return packview::packviewMain({"/decompile"}); });
    std::filesystem::current_path(old);
    return code;
}

double secondsOf(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void removeAllBut(const std::string& dir, const std::string& keep) {
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename() != keep) std::filesystem::remove(e.path());
}

void BM_DecompileAgainstCat(benchmark::State& state) {
    const std::string dir = scratch + "/throughput";
    const int64_t entry = 64 * MB;
    makePack(dir, {entry, entry, entry, entry});
    const double bytes = static_cast<double>(std::filesystem::file_size(dir + "/VELDRA.PAC"));
    for (auto _ : state) {
        // Each as a process of its own writing new files, in turn, the fastest of seven
        // rounds each: the machine is shared, and other work on it only ever slows a round
        // down. Processor time is reported beside the wall time, as it suffers less from
        // that work. (Replacing files that are there costs the decompiler more: the file
        // system writes a file renamed over another out at once, which cat's truncating in
        // place does not ask for.)
        double decompileBest = 1e300, catBest = 1e300, ddBest = 1e300, decompileCpu = 1e300, catCpu = 1e300;
        benchchild::Files toCopy;
        toCopy.out = dir + "/copy";
        for (int round = 0; round < 7; ++round) {
            removeAllBut(dir, "VELDRA.PAC");
            benchchild::Cost cost;
            decompileBest = std::min(decompileBest, secondsOf([&] {
                if (benchchild::run({"/proc/self/exe", "--decompile-in", dir}, {}, &cost) != 0)
                    state.SkipWithError("decompile failed");
            }));
            decompileCpu = std::min(decompileCpu, cost.cpuSeconds);
            catBest = std::min(catBest, secondsOf([&] {
                if (benchchild::run({"cat", dir + "/VELDRA.PAC"}, toCopy, &cost) != 0)
                    state.SkipWithError("cat failed");
            }));
            catCpu = std::min(catCpu, cost.cpuSeconds);
            // A plain read and write copy through a buffer, as the decompiler's is.
            std::filesystem::remove(toCopy.out);
            ddBest = std::min(ddBest, secondsOf([&] {
                if (benchchild::run({"dd", "if=" + dir + "/VELDRA.PAC", "of=" + dir + "/copy", "bs=1M", "status=none"},
                                    {}, &cost) != 0)
                    state.SkipWithError("dd failed");
            }));
        }
        state.SetIterationTime(decompileBest);
        state.counters["decompile_MBps"] = bytes / decompileBest / MB;
        state.counters["cat_MBps"] = bytes / catBest / MB;
        // The goal: at least 0.9.
        state.counters["speed_vs_cat"] = catBest / decompileBest;
        state.counters["cpu_speed_vs_cat"] = catCpu / decompileCpu;
        state.counters["dd_MBps"] = bytes / ddBest / MB;
        state.counters["speed_vs_dd"] = ddBest / decompileBest;
        state.counters["dd_speed_vs_cat"] = catBest / ddBest;
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DecompileAgainstCat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DecompilePeakMemory(benchmark::State& state) {
    const std::string small = scratch + "/small", large = scratch + "/large";
    makePack(small, {1 * MB});
    makePack(large, {256 * MB});
    benchchild::Cost smallRun, largeRun;
    for (auto _ : state) {
        if (benchchild::run({"/proc/self/exe", "--decompile-in", small}, {}, &smallRun) != 0 ||
            benchchild::run({"/proc/self/exe", "--decompile-in", large}, {}, &largeRun) != 0)
            state.SkipWithError("decompile child failed");
    }
    state.counters["maxrss_1MB_entry_kB"] = static_cast<double>(smallRun.maxrssKb);
    // The goal: at most 8 MB, and no more than the small one's.
    state.counters["maxrss_256MB_entry_kB"] = static_cast<double>(largeRun.maxrssKb);
    state.counters["growth_kB"] = static_cast<double>(largeRun.maxrssKb - smallRun.maxrssKb);
    std::filesystem::remove_all(small);
    std::filesystem::remove_all(large);
}
BENCHMARK(BM_DecompilePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ViewScreen64K(benchmark::State& state) {
    const std::string dir = scratch + "/view";
    makePack(dir, {64 * 1024});
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    for (auto _ : state) {
        platform::HeadlessMachine m;
        m.type("\ra");  // past the prompt, then the main screen's exit key
        if (m.run([] { return packview::packviewMain({}); }) != 0) state.SkipWithError("view failed");
        benchmark::DoNotOptimize(m.screen().cells());
    }
    std::filesystem::current_path(old);
    state.SetBytesProcessed(64 * 1024 * state.iterations());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ViewScreen64K)->Unit(benchmark::kMicrosecond);

// A 50 MB file of junk (no 0x1A, so no header end) where the pack should be: refused
// after one pass over it in blocks, timed against cat reading the same file.
void BM_JunkPackAgainstCat(benchmark::State& state) {
    const std::string dir = scratch + "/junk";
    std::filesystem::create_directories(dir);
    {
        std::vector<uint8_t> junk(50 * MB);
        fillArt(junk.data(), junk.size(), 7);
        for (uint8_t& b : junk)
            if (b == 0x1A) b = 0x1B;
        FILE* f = std::fopen((dir + "/VELDRA.PAC").c_str(), "wb");
        std::fwrite(junk.data(), 1, junk.size(), f);
        std::fclose(f);
    }
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    for (auto _ : state) {
        double refuseBest = 1e300, catBest = 1e300;
        for (int round = 0; round < 5; ++round) {
            refuseBest = std::min(refuseBest, secondsOf([&] {
                platform::HeadlessMachine m;
                m.type("\r");
                if (m.run([] { return packview::packviewMain({}); }) != 1) state.SkipWithError("junk not refused");
            }));
            catBest = std::min(catBest, secondsOf([&] {
                if (benchchild::run({"cat", dir + "/VELDRA.PAC"}) != 0) state.SkipWithError("cat failed");
            }));
        }
        state.SetIterationTime(refuseBest);
        state.counters["refuse_ms"] = refuseBest * 1000;
        state.counters["cat_ms"] = catBest * 1000;
        // The goal: no slower than cat reading it through.
        state.counters["time_vs_cat"] = refuseBest / catBest;
    }
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_JunkPackAgainstCat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // The memory benchmark's child: one decompile run, nothing else in the process.
    if (argc == 3 && std::strcmp(argv[1], "--decompile-in") == 0) return decompileIn(argv[2]);

    return benchdir::runBenchmarksIn(scratch, benchdir::tempBase(), "packbench", argc, argv);
}
