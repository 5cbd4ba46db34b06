// The ANSI console's speed against a terminal emulator library, both fed the same 4096-byte
// chunks in one run (the goal: at least 10 times as fast): on generated board art, on it
// converted to LF line ends, on tall art of short rows, and at 160 columns against 80; the
// shared art, where it is there, adds its own rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>

#include "AnsiConsole.h"
#include "Screen.h"
#include "ansi_sides.h"
#include "board_art.h"
#include "vterm_side.h"

namespace {

class ConsoleSide : public ansibench::Side {
public:
    explicit ConsoleSide(int cols = platform::Screen::Cols) : screen_(cols) {}
    const char* name() const override { return "console"; }
    void feed(std::string_view chunk) override { console_.write(chunk); }
    const platform::Screen& screen() const { return screen_; }

private:
    platform::Screen screen_;
    platform::AnsiConsole console_{screen_};
};

// Both sides fed the same corpus in one run.
void consoleAgainstLibvtermOn(benchmark::State& state, const std::string& corpus, int cols = platform::Screen::Cols) {
    if (corpus.empty()) {
        state.SkipWithError("no shared art");
        return;
    }
    ConsoleSide console(cols);
    ansibench::VtermSide vterm(cols);
    for (auto _ : state) {
        ansibench::timeAgainst(state, console, "console", vterm, "libvterm", corpus);
        benchmark::DoNotOptimize(console.screen().cells());
    }
    state.SetBytesProcessed(static_cast<int64_t>(corpus.size()) * state.iterations());
}

// Board art as a folder of it is typed: one small file after another.
void BM_ConsoleBoardArt(benchmark::State& state) {
    static const std::string corpus = ansibench::boardArtCorpus(32u << 20);
    consoleAgainstLibvtermOn(state, corpus);
    const ansibench::ArtShape shape = ansibench::shapeOf(ansibench::BoardArt().files(2000));
    state.counters["median_file_bytes"] = shape.medianBytes;
    state.counters["text_share"] = shape.textShare;
    state.counters["bytes_per_sgr"] = shape.bytesPerSgr;
    state.counters["params_per_sgr"] = shape.paramsPerSgr;
    state.counters["bytes_per_forward"] = shape.bytesPerForward;
}
BENCHMARK(BM_ConsoleBoardArt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The same art drawn 160 columns wide on a screen that wide, against it at 80 columns:
// the speed per byte, as the ratio of the two (the goal: within 10%).
void BM_ConsoleWideAgainstNarrow(benchmark::State& state) {
    static const std::string narrow = ansibench::boardArtCorpus(32u << 20);
    static const std::string wide = ansibench::boardArtCorpus(32u << 20, 160);
    ConsoleSide at80(80), at160(160);
    for (auto _ : state) {
        double best80 = 1e300, best160 = 1e300;
        for (int round = 0; round < 5; ++round) {
            best80 = std::min(best80, ansibench::secondsToFeed(at80, narrow, 4096));
            best160 = std::min(best160, ansibench::secondsToFeed(at160, wide, 4096));
        }
        state.SetIterationTime(best160);
        state.counters["MBps_80"] = static_cast<double>(narrow.size()) / (1 << 20) / best80;
        state.counters["MBps_160"] = static_cast<double>(wide.size()) / (1 << 20) / best160;
        state.counters["speed_160_vs_80"] = (static_cast<double>(wide.size()) / best160) /
                                            (static_cast<double>(narrow.size()) / best80);
        benchmark::DoNotOptimize(at160.screen().cells());
    }
}
BENCHMARK(BM_ConsoleWideAgainstNarrow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The other corpora, each made once when its benchmark first runs: art as boards carry it
// today converted to LF line ends, tall art of short rows that scrolls at nearly every
// line, and the shared art where it is there, as it is and converted.
using Corpus = std::string (*)();
void consoleOnCorpus(benchmark::State& state, Corpus make) {
    static std::map<Corpus, std::string> made;
    if (!made.contains(make)) made[make] = make();
    consoleAgainstLibvtermOn(state, made[make]);
}
constexpr size_t CorpusBytes = 32u << 20;
std::string convertedBoardArt() { return ansibench::convertedToLf(ansibench::boardArtCorpus(CorpusBytes)); }
std::string shortRows() { return ansibench::shortRowsCorpus(CorpusBytes); }
std::string sharedArt() { return ansibench::artCorpus(CorpusBytes); }
std::string sharedArtConverted() { return ansibench::convertedArtCorpus(CorpusBytes); }

BENCHMARK_CAPTURE(consoleOnCorpus, ConsoleConvertedArt, convertedBoardArt)
    ->Name("BM_ConsoleConvertedArt")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(consoleOnCorpus, ConsoleShortRows, shortRows)
    ->Name("BM_ConsoleShortRows")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(consoleOnCorpus, ConsoleSharedArt, sharedArt)
    ->Name("BM_ConsoleSharedArt")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(consoleOnCorpus, ConsoleSharedArtConverted, sharedArtConverted)
    ->Name("BM_ConsoleSharedArtConverted")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
