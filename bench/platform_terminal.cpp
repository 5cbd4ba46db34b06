// What the presenter costs: bytes for one changed cell on a full screen while output
// flows (goals: 16 with the 16 colours, 24 with the 256, 40 with 24-bit colour), the time to paint a full screen of changed
// cells, and anstype showing generated board art (and the shared art, where it is there)
// on a pseudo-terminal against iconv writing the same file's glyphs there (goal: within
// 1.5 times its time).
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RealArt.h"
#include "Screen.h"
#include "Terminal.h"
#include "ansi_sides.h"
#include "board_art.h"
#include "scratch_dir.h"

using platform::ColourDepth;
using platform::Screen;
using platform::Terminal;

namespace {

double goalBytes(ColourDepth depth) {
    return depth == ColourDepth::TrueColour ? 40 : depth == ColourDepth::Colours256 ? 24 : 16;
}

void fill(Screen& s, int shift) {
    for (int i = 0; i < Screen::Cols * Screen::Rows; ++i)
        s.putCell(i % 80 + 1, i / 80 + 1, static_cast<uint8_t>(i + shift), static_cast<uint8_t>(i * 7 + shift));
}

// The largest real art samples as the console draws them, the nth of them in s; false
// (and s left alone) when the shared art is absent.
bool artScreen(size_t nth, Screen& s) {
    std::vector<std::string> arts;
    for (const std::string& name : realart::sampleNames()) {
        std::string bytes;
        if (realart::readFile(realart::artPath(name), bytes)) arts.push_back(bytes);
    }
    std::sort(arts.begin(), arts.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    if (nth >= arts.size()) return false;
    realart::Rendered r(arts[nth]);
    s = r.screen;
    return true;
}

// The dearest kind of change: a three-byte glyph in a colour unlike its neighbours', away
// from the cursor. While output flows (second argument 1) the host cursor stays after it;
// before a wait (0) it goes back to the cursor on row 25 as well.
void oneChangedCell(benchmark::State& state) {
    auto depth = static_cast<ColourDepth>(state.range(0));
    auto cursor = state.range(1) ? Terminal::HostCursor::Anywhere : Terminal::HostCursor::Placed;
    Screen s;
    if (!artScreen(0, s)) fill(s, 0);
    Terminal t({depth, false, 80, 25});
    t.paint(s);
    size_t bytes = 0, most = 0;
    int i = 0;
    for (auto _ : state) {
        int at = (i * 37) % 2000;
        s.putCell(at % 80 + 1, at / 80 + 1, 0xDB, static_cast<uint8_t>(0xFE - i % 7));
        std::string out = t.paint(s, cursor);
        bytes += out.size();
        most = std::max(most, out.size());
        benchmark::DoNotOptimize(out);
        ++i;
    }
    double perCell = static_cast<double>(bytes) / static_cast<double>(i);
    state.counters["bytes_per_cell"] = benchmark::Counter(perCell);
    state.counters["most_bytes"] = static_cast<double>(most);
    if (cursor == Terminal::HostCursor::Anywhere)
        state.counters["goal_bytes"] = goalBytes(depth);
    if (most >= 64) state.SkipWithError("one changed cell cost 64 bytes or more");
}
BENCHMARK(oneChangedCell)
    ->ArgNames({"depth", "flowing"})
    ->ArgsProduct({{static_cast<int>(ColourDepth::TrueColour), static_cast<int>(ColourDepth::Colours256),
                    static_cast<int>(ColourDepth::Sixteen)},
                   {1, 0}});

// The usual kind of change: a door's status clock ticking, one digit in the colour of
// the last paint, while the cursor waits in the text window.
void clockTick(benchmark::State& state) {
    auto depth = static_cast<ColourDepth>(state.range(0));
    Screen s;
    fill(s, 0);
    for (int col = 70; col <= 80; ++col) s.putCell(col, 25, '0', 0x1F);
    s.setCursorAbsolute(12, 14);
    Terminal t({depth, false, 80, 25});
    t.paint(s);
    size_t bytes = 0;
    int i = 0;
    for (auto _ : state) {
        s.putCell(79, 25, static_cast<uint8_t>('0' + i % 10), 0x1F);
        std::string out = t.paint(s);
        bytes += out.size();
        benchmark::DoNotOptimize(out);
        ++i;
    }
    state.counters["bytes_per_cell"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(i));
    state.counters["goal_bytes"] = goalBytes(depth);
}
BENCHMARK(clockTick)
    ->Arg(static_cast<int>(ColourDepth::TrueColour))
    ->Arg(static_cast<int>(ColourDepth::Colours256))
    ->Arg(static_cast<int>(ColourDepth::Sixteen));

void fullScreenPaint(benchmark::State& state) {
    auto depth = static_cast<ColourDepth>(state.range(0));
    Screen a, b;
    if (!artScreen(0, a) || !artScreen(1, b)) {
        fill(a, 0);
        fill(b, 1);  // every cell differs from a in glyph and colour
    }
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
BENCHMARK(fullScreenPaint)
    ->Arg(static_cast<int>(ColourDepth::TrueColour))
    ->Arg(static_cast<int>(ColourDepth::Colours256))
    ->Arg(static_cast<int>(ColourDepth::Sixteen));

// The shared art as anstype would show it: each file up to its Ctrl-Z (SAUCE stays
// hidden); empty when it is absent.
std::string sharedArtText() {
    std::string once;
    for (const auto& f : ansibench::sharedArtFiles(".ans")) {
        std::ifstream in(f, std::ios::binary);
        std::string art(std::istreambuf_iterator<char>(in), {});
        once += art.substr(0, art.find('\x1a'));
        once += "\x1b[0m\r\n";
    }
    return once;
}

// once repeated to at least minBytes, in a file of its own; "" when once is empty.
std::string artFile(const std::string& once, size_t minBytes) {
    if (once.empty()) return "";
    std::string path = benchdir::tempBase(benchdir::inMemory()) + "/anstype-bench-" + std::to_string(getpid()) + ".ans";
    std::ofstream out(path, std::ios::binary);
    for (size_t n = 0; n < minBytes; n += once.size()) out << once;
    return path;
}

// Runs argv on a fresh 80x25 pseudo-terminal, its controlling terminal, reading all it
// writes as a terminal would; returns the wall time in seconds, or -1.
double secondsOnAPty(const std::vector<std::string>& args) {
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return -1;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
        close(master);
        close(slave);
        setenv("TERM", "xterm-256color", 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(slave);
    std::vector<char> buf(1 << 16);
    while (read(master, buf.data(), buf.size()) > 0) {
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

void anstypeAgainstIconvOn(benchmark::State& state, const std::string& once) {
    std::string file = artFile(once, 32u << 20);
    if (file.empty()) {
        state.SkipWithError("no shared art");
        return;
    }
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        double a = secondsOnAPty({ANSTYPE_BIN, file});
        double b = secondsOnAPty({"iconv", "-f", "CP437", "-t", "UTF-8", file});
        if (a < 0 || b < 0) {
            state.SkipWithError("anstype or iconv failed");
            break;
        }
        ours += a;
        theirs += b;
    }
    std::remove(file.c_str());
    state.counters["anstype_s"] = ours / static_cast<double>(state.iterations());
    state.counters["iconv_s"] = theirs / static_cast<double>(state.iterations());
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["goal_ratio"] = 1.5;
}

// Generated board art, one small file after another.
void anstypeAgainstIconvOnAPty(benchmark::State& state) {
    std::string once;
    for (const std::string& f : ansibench::BoardArt().files(2000)) once += f;
    anstypeAgainstIconvOn(state, once);
}
BENCHMARK(anstypeAgainstIconvOnAPty)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void anstypeAgainstIconvOnSharedArt(benchmark::State& state) { anstypeAgainstIconvOn(state, sharedArtText()); }
BENCHMARK(anstypeAgainstIconvOnSharedArt)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
