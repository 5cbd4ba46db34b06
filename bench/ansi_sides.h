// Side-by-side timing of ANSI interpreters on the same real art. Each side is fed the
// same corpus in the same chunks, in turn, several times; the figures are what a
// benchmark reports as ratios against the reference side.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ansibench {

// One interpreter under test. feed() gets the corpus a chunk at a time; a side keeps
// its screen between calls, as a terminal would.
class Side {
public:
    virtual ~Side() = default;
    virtual const char* name() const = 0;
    virtual void feed(std::string_view chunk) = 0;
};

inline std::string sharedArtDir() {
    const char* v = std::getenv("KIT_SHARED");
    return std::string(v && *v ? v : KIT_SHARED_DIR) + "/art";
}

// The shared art's files with the extension (".ans", ".avt"; any case), in name order;
// none when the folder is absent.
inline std::vector<std::filesystem::path> sharedArtFiles(const std::string& extension) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(sharedArtDir(), ec)) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (e.is_regular_file() && ext == extension) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// once, repeated until at least minBytes; empty when once is.
inline std::string repeatedTo(const std::string& once, size_t minBytes) {
    if (once.empty()) return once;
    std::string corpus;
    corpus.reserve(minBytes + once.size());
    while (corpus.size() < minBytes) corpus += once;
    return corpus;
}

// Those files, repeated until at least minBytes. Empty when the folder is absent.
inline std::string artCorpus(size_t minBytes, const std::string& extension = ".ans") {
    std::string once;
    for (const auto& f : sharedArtFiles(extension)) {
        std::ifstream in(f, std::ios::binary);
        once.append(std::istreambuf_iterator<char>(in), {});
    }
    return repeatedTo(once, minBytes);
}

// Art converted to Unix line ends: every CR LF a bare LF.
inline std::string convertedToLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

// The art as boards carry it today: each file converted to Unix line ends, repeated until
// at least minBytes. Empty when the folder is absent.
inline std::string convertedArtCorpus(size_t minBytes) {
    std::string once;
    for (const auto& f : sharedArtFiles(".ans")) {
        std::ifstream in(f, std::ios::binary);
        once += convertedToLf(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return repeatedTo(once, minBytes);
}

// A tall file of short rows, as lists and logs drawn for boards are: a colour change or
// two, a few glyphs, a bare LF; nearly every row scrolls the screen.
inline std::string shortRowsCorpus(size_t minBytes) {
    static const char* const colours[] = {"\x1b[0;1;31m", "\x1b[0;36m", "\x1b[1;33;44m", "\x1b[0m", "\x1b[37m"};
    static const char glyphs[] = "\xdb\xb2\xb1\xb0\xdc\xdf abcdefghij";
    std::string corpus;
    corpus.reserve(minBytes + 64);
    uint64_t seed = 21;
    auto next = [&](uint64_t n) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return (seed >> 33) % n;
    };
    while (corpus.size() < minBytes) {
        for (uint64_t run = 1 + next(2); run > 0; --run) {
            corpus += colours[next(5)];
            for (uint64_t g = 1 + next(12); g > 0; --g) corpus += glyphs[next(sizeof glyphs - 1)];
        }
        corpus += '\n';
    }
    return corpus;
}

inline double secondsToFeed(Side& side, std::string_view corpus, size_t chunk) {
    auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < corpus.size(); at += chunk) side.feed(corpus.substr(at, chunk));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every side once per round, in turn, so that drift of the machine's speed falls on all
// of them alike. Returns each side's fastest round, in the order of sides.
inline std::vector<double> compareSides(const std::vector<Side*>& sides, std::string_view corpus, int rounds,
                                        size_t chunk = 4096) {
    std::vector<double> best(sides.size(), 1e300);
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < sides.size(); ++i) best[i] = std::min(best[i], secondsToFeed(*sides[i], corpus, chunk));
    return best;
}

// One benchmark iteration of ours against the reference: the fastest of five rounds each
// (the machine is shared, and the other work on it only ever slows a round down). Ours is
// the iteration time; counters give both speeds, keyed by the prefixes, and the ratio.
inline void timeAgainst(benchmark::State& state, Side& ours, const char* oursKey, Side& reference,
                        const char* referenceKey, std::string_view corpus) {
    auto best = compareSides({&ours, &reference}, corpus, 5);
    state.SetIterationTime(best[0]);
    const double mb = static_cast<double>(corpus.size()) / (1 << 20);
    state.counters[std::string(oursKey) + "_MBps"] = mb / best[0];
    state.counters[std::string(referenceKey) + "_MBps"] = mb / best[1];
    state.counters[std::string("speed_vs_") + referenceKey] = best[1] / best[0];
}

}  // namespace ansibench
