// The ANSI console's speed against a terminal emulator library, on the shared art
// repeated to 32 MB, both fed the same 4096-byte chunks in one run (the goal: at least
// 10 times as fast). Skipped when the shared art is absent.
#include <benchmark/benchmark.h>

#include "AnsiConsole.h"
#include "Screen.h"
#include "ansi_sides.h"
#include "vterm_side.h"

namespace {

class ConsoleSide : public ansibench::Side {
public:
    const char* name() const override { return "console"; }
    void feed(std::string_view chunk) override { console_.write(chunk); }
    const platform::Screen& screen() const { return screen_; }

private:
    platform::Screen screen_;
    platform::AnsiConsole console_{screen_};
};

// Both sides fed the same corpus in one run.
void consoleAgainstLibvtermOn(benchmark::State& state, const std::string& corpus) {
    if (corpus.empty()) {
        state.SkipWithError("no shared art");
        return;
    }
    ConsoleSide console;
    ansibench::VtermSide vterm;
    for (auto _ : state) {
        ansibench::timeAgainst(state, console, "console", vterm, "libvterm", corpus);
        benchmark::DoNotOptimize(console.screen().cells());
    }
    state.SetBytesProcessed(static_cast<int64_t>(corpus.size()) * state.iterations());
}

void BM_ConsoleAgainstLibvterm(benchmark::State& state) {
    static const std::string corpus = ansibench::artCorpus(32u << 20);
    consoleAgainstLibvtermOn(state, corpus);
}
BENCHMARK(BM_ConsoleAgainstLibvterm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The same on the kinds of art that scroll most: converted art and short rows.
void BM_ConsoleConvertedArt(benchmark::State& state) {
    static const std::string corpus = ansibench::convertedArtCorpus(32u << 20);
    consoleAgainstLibvtermOn(state, corpus);
}
BENCHMARK(BM_ConsoleConvertedArt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ConsoleShortRows(benchmark::State& state) {
    static const std::string corpus = ansibench::shortRowsCorpus(32u << 20);
    consoleAgainstLibvtermOn(state, corpus);
}
BENCHMARK(BM_ConsoleShortRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
