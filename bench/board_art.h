// Generated art in the shape of what public board repositories carry: many small files
// (median about 900 bytes), dense in colour. About 35% of the bytes are glyphs, an SGR
// sequence starts every 11 bytes with 1.7 parameters on average, a cursor-forward move
// comes every 130 bytes, rows end in CR LF before column 80 (or a wider screen's last).
// The same seed gives the same files, so every run and every machine measures the same
// bytes.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ansibench {

class BoardArt {
public:
    // Rows of up to cols columns.
    explicit BoardArt(int cols = 80, uint64_t seed = 7) : cols_(cols), seed_(seed) {}

    // One file's bytes.
    std::string file() {
        // Sizes spread as a log-normal around the median, as a folder of small screens does.
        const double z = normal();
        const size_t size = static_cast<size_t>(std::clamp(850.0 * std::exp(0.9 * z), 150.0, 24000.0));
        std::string art = "\x1b[0m";
        int col = 1;
        size_t nextForward = 60 + below(140);
        while (art.size() < size) {
            sgr(art);
            if (art.size() >= nextForward) {
                int n = 1 + static_cast<int>(below(12));
                if (col + n >= cols_) n = 1;
                art += "\x1b[" + std::to_string(n) + "C";
                col += n;
                nextForward = art.size() + 52 + below(121);
            }
            // Runs of one to seven glyphs: blocks, shades and letters.
            for (uint64_t k = 1 + below(7); k > 0; --k) {
                if (col >= cols_) {
                    art += "\r\n";
                    col = 1;
                }
                static const char glyphs[] = "\xdb\xdb\xdc\xdf\xb0\xb1\xb2\xdd\xde    .,:;oO8@#abcdefghij";
                art += glyphs[below(sizeof glyphs - 1)];
                ++col;
            }
        }
        art += "\x1b[0m\r\n";
        return art;
    }

    // count files.
    std::vector<std::string> files(size_t count) {
        std::vector<std::string> out;
        out.reserve(count);
        for (size_t i = 0; i < count; ++i) out.push_back(file());
        return out;
    }

private:
    // One to three parameters (1.7 on average): an attribute and a colour or two.
    void sgr(std::string& art) {
        static const int attributes[] = {0, 1, 5};
        const uint64_t r = below(10);
        const int params = r < 4 ? 1 : r < 9 ? 2 : 3;  // 0.4 + 0.5 * 2 + 0.1 * 3 = 1.7
        art += "\x1b[";
        for (int i = 0; i < params; ++i) {
            if (i > 0) art += ';';
            int p;
            if (i == 0 && params > 1 && below(2) == 0)
                p = attributes[below(3)];
            else
                p = (below(3) == 0 ? 40 : 30) + static_cast<int>(below(8));
            art += std::to_string(p);
        }
        art += 'm';
    }

    uint64_t next() {
        seed_ = seed_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed_ >> 33;
    }
    uint64_t below(uint64_t n) { return next() % n; }
    double uniform() { return (static_cast<double>(next()) + 0.5) / static_cast<double>(1ULL << 31); }
    double normal() { return std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform()); }

    int cols_;
    uint64_t seed_;
};

// Two thousand files of it one after another (about 2 MB), repeated until at least minBytes.
inline std::string boardArtCorpus(size_t minBytes, int cols = 80) {
    std::string once;
    for (const std::string& f : BoardArt(cols).files(2000)) once += f;
    std::string corpus;
    corpus.reserve(minBytes + once.size());
    while (corpus.size() < minBytes) corpus += once;
    return corpus;
}

// What a corpus is made of, so that a run shows the shape it measured.
struct ArtShape {
    double medianBytes = 0, textShare = 0, bytesPerSgr = 0, paramsPerSgr = 0, bytesPerForward = 0;
};

inline ArtShape shapeOf(const std::vector<std::string>& files) {
    ArtShape shape;
    if (files.empty()) return shape;
    std::vector<size_t> sizes;
    size_t bytes = 0, text = 0, sgrs = 0, params = 0, forwards = 0;
    for (const std::string& f : files) {
        sizes.push_back(f.size());
        bytes += f.size();
        for (size_t i = 0; i < f.size(); ++i) {
            if (f[i] == '\x1b' && i + 1 < f.size() && f[i + 1] == '[') {
                size_t end = i + 2;
                size_t n = 1;
                while (end < f.size() && !std::isalpha(static_cast<unsigned char>(f[end]))) n += f[end++] == ';';
                if (end < f.size() && f[end] == 'm') {
                    ++sgrs;
                    params += n;
                } else if (end < f.size() && f[end] == 'C') {
                    ++forwards;
                }
                i = end;
            } else if (f[i] != '\r' && f[i] != '\n') {
                ++text;
            }
        }
    }
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
    shape.medianBytes = static_cast<double>(sizes[sizes.size() / 2]);
    shape.textShare = static_cast<double>(text) / static_cast<double>(bytes);
    shape.bytesPerSgr = sgrs ? static_cast<double>(bytes) / static_cast<double>(sgrs) : 0;
    shape.paramsPerSgr = sgrs ? static_cast<double>(params) / static_cast<double>(sgrs) : 0;
    shape.bytesPerForward = forwards ? static_cast<double>(bytes) / static_cast<double>(forwards) : 0;
    return shape;
}

}  // namespace ansibench
