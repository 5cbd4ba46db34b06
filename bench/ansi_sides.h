// Side-by-side timing of ANSI interpreters on the same real art. Each side is fed the
// same corpus in the same chunks, in turn, several times; the figures are what a
// benchmark reports as ratios against the reference side.
#pragma once

#include <algorithm>
#include <chrono>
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

// The *.ans files of the shared art, in name order; none when the folder is absent.
inline std::vector<std::filesystem::path> sharedAnsFiles() {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(sharedArtDir(), ec)) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (e.is_regular_file() && ext == ".ans") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Those files, repeated until at least minBytes. Empty when the folder is absent.
inline std::string artCorpus(size_t minBytes) {
    std::string once;
    for (const auto& f : sharedAnsFiles()) {
        std::ifstream in(f, std::ios::binary);
        once.append(std::istreambuf_iterator<char>(in), {});
    }
    if (once.empty()) return once;
    std::string corpus;
    corpus.reserve(minBytes + once.size());
    while (corpus.size() < minBytes) corpus += once;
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

}  // namespace ansibench
