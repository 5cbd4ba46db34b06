/*
 * Builds a pack's head in memory: makeEntry fills a record, encodeRecord turns one into bytes, and
 * packHead joins them behind the header and key texts and closes with an end marker.
 */
#include "PackWriter.h"

#include <algorithm>

namespace packview {

namespace {
void putLittleEndian32(std::string& out, int32_t value) {
    // Unsigned, so a negative value shifts as plain bits; 4096 goes out as 00 10 00 00.
    auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

PackEntry makeEntry(std::string_view name, uint8_t hotKey, int32_t dataOffset, int32_t dataSize) {
    PackEntry e;
    // An empty name would leave name[0] at 0, which isEndMarker takes for the directory's end.
    size_t used = std::min<size_t>(name.size(), NameChars);
    e.nameLength = static_cast<uint8_t>(used);
    std::copy_n(name.begin(), used, e.name.begin());
    e.dataOffset = dataOffset;
    e.dataSize = dataSize;
    e.hotKey = hotKey;
    return e;
}

std::string encodeRecord(const PackEntry& entry) {
    std::string out;
    out.push_back(static_cast<char>(entry.nameLength));
    // All 8 bytes go out whatever nameLength says, keeping the record at 1+8+4+4+1+1 = 19.
    out.append(reinterpret_cast<const char*>(entry.name.data()), NameChars);
    putLittleEndian32(out, entry.dataOffset);
    putLittleEndian32(out, entry.dataSize);
    out.push_back(static_cast<char>(entry.hotKey));
    out.push_back(static_cast<char>(entry.reserved));
    return out;
}

std::string packHead(std::string_view header, std::string_view keyText, std::span<const PackEntry> entries,
                     uint8_t endHotKey) {
    std::string out(header);
    out.push_back(static_cast<char>(Delimiter));
    out.append(keyText);
    out.push_back(static_cast<char>(Delimiter));
    for (const PackEntry& e : entries) out += encodeRecord(e);
    PackEntry end;
    end.hotKey = endHotKey;
    out += encodeRecord(end);
    return out;
}

}  // namespace packview
