// What the presenter costs: bytes for one changed cell on a full screen (the goal is
// under 64), and the time to paint a full screen of changed cells.
#include <benchmark/benchmark.h>

#include "Screen.h"
#include "Terminal.h"

using platform::ColourDepth;
using platform::Screen;
using platform::Terminal;

namespace {

void fill(Screen& s, int shift) {
    for (int i = 0; i < Screen::Cols * Screen::Rows; ++i)
        s.putCell(i % 80 + 1, i / 80 + 1, static_cast<uint8_t>(i + shift), static_cast<uint8_t>(i * 7 + shift));
}

void oneChangedCell(benchmark::State& state) {
    auto depth = static_cast<ColourDepth>(state.range(0));
    Screen s;
    fill(s, 0);
    Terminal t({depth, false, 80, 25});
    t.paint(s);
    size_t bytes = 0, most = 0;
    int i = 0;
    for (auto _ : state) {
        // The dearest kind of change: a three-byte glyph in a colour unlike its
        // neighbours', away from the cursor, which goes back afterwards.
        int at = (i * 37) % 2000;
        s.putCell(at % 80 + 1, at / 80 + 1, 0xDB, static_cast<uint8_t>(0xFE - i % 7));
        std::string out = t.paint(s);
        bytes += out.size();
        most = std::max(most, out.size());
        benchmark::DoNotOptimize(out);
        ++i;
    }
    state.counters["bytes_per_cell"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(i));
    state.counters["most_bytes"] = static_cast<double>(most);
    if (most >= 64) state.SkipWithError("one changed cell cost 64 bytes or more");
}
BENCHMARK(oneChangedCell)->Arg(static_cast<int>(ColourDepth::TrueColour))->Arg(static_cast<int>(ColourDepth::Sixteen));

void fullScreenPaint(benchmark::State& state) {
    auto depth = static_cast<ColourDepth>(state.range(0));
    Screen a, b;
    fill(a, 0);
    fill(b, 1);  // every cell differs from a in glyph and colour
    Terminal t({depth, false, 80, 25});
    size_t bytes = 0;
    int64_t n = 0;
    for (auto _ : state) {
        std::string out = t.paint(n % 2 ? a : b);
        bytes += out.size();
        benchmark::DoNotOptimize(out);
        ++n;
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["bytes_per_paint"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(n));
}
BENCHMARK(fullScreenPaint)->Arg(static_cast<int>(ColourDepth::TrueColour))->Arg(static_cast<int>(ColourDepth::Sixteen));

}  // namespace

BENCHMARK_MAIN();
