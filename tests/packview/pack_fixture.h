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
#include "ScratchDir.h"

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

using ::ScratchDir;

}  // namespace packtest
