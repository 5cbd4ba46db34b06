// Packs of any shape for the tests, and a scratch directory to run the viewer in.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PackReader.h"
#include "PackWriter.h"

namespace packtest {

struct Screen {
    std::string name;
    uint8_t hotKey;
    std::string data;  // plain
};

// A pack whose entries' data follow one another in directory order, scrambled with key.
inline std::string makePack(const std::vector<Screen>& screens, std::string_view key = "k3y",
                            uint8_t endHotKey = 0, std::string_view header = "made for a test\r\n") {
    std::vector<packview::PackEntry> records;
    std::string data;
    for (const Screen& s : screens) {
        records.push_back(packview::makeEntry(s.name, s.hotKey, static_cast<int32_t>(data.size()),
                                              static_cast<int32_t>(s.data.size())));
        for (size_t at = 0; at < s.data.size(); at += packview::ChunkSize) {
            std::string chunk = s.data.substr(at, packview::ChunkSize);
            packview::scrambleChunk(
                std::span(reinterpret_cast<uint8_t*>(chunk.data()), chunk.size()), key);
            data += chunk;
        }
    }
    return packview::packHead(header, key, records, endHotKey) + data;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes a fresh directory and works in it for the test's lifetime.
class ScratchDir {
public:
    ScratchDir() {
        char pattern[] = "/tmp/packtest.XXXXXX";
        path_ = mkdtemp(pattern);
        char cwd[PATH_MAX];
        old_ = getcwd(cwd, sizeof cwd);
        if (chdir(path_.c_str()) != 0) std::abort();
    }
    ~ScratchDir() {
        if (chdir(old_.c_str()) != 0) std::abort();
        std::filesystem::remove_all(path_);
    }
    const std::string& path() const { return path_; }
    // Names in the directory, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
    std::string old_;
};

}  // namespace packtest
