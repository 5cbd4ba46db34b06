// The pack: a header text, a key text, a directory of up to 25 records and the scrambled
// data of the entries. The reader hands out an entry's data in chunks of at most 4096
// bytes, unscrambled; what is done with them is the viewer's business.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace packview {

inline constexpr const char* PackFileName = "VELDRA.PAC";
inline constexpr size_t ChunkSize = 4096;
inline constexpr int MaxRecords = 25;  // the end marker included
inline constexpr size_t MaxKeyLength = 255;
inline constexpr int NameChars = 8;
inline constexpr size_t RecordSize = 19;
inline constexpr uint8_t Delimiter = 0x1A;
// Decompiling reads this much at a time, in whole chunks: one read and one write per
// block instead of per chunk, and the same memory for any entry size.
inline constexpr size_t BlockSize = 64 * ChunkSize;
// The head (header text, key text, directory) is read this much at a time.
inline constexpr size_t HeadBlockSize = 64 * 1024;

struct PackEntry {
    uint8_t nameLength = 0;  // used characters of name; a larger value means all 8
    std::array<uint8_t, NameChars> name{};
    int32_t dataOffset = 0;  // from DataStart
    int32_t dataSize = 0;
    uint8_t hotKey = 0;
    uint8_t reserved = 0;
};

// The name as stored: its used characters only, never more than the record holds.
std::string entryName(const PackEntry& entry);
// The end marker is the first record whose first name byte is 0; the length byte
// does not count.
inline bool isEndMarker(const PackEntry& entry) { return entry.name[0] == 0; }
// A negative offset or size is outside the layout: such a record is refused unread.
inline bool inLayout(const PackEntry& entry) { return entry.dataOffset >= 0 && entry.dataSize >= 0; }

enum class PackResult {
    Ok,
    PackNotFound,
    PackCorrupt,
    SystemError,  // the operating system refused a read or seek: see systemError
    PackUnreadable,  // there, but not a file that can be read: see refusedMode and systemError
};

struct PackReader {
    int fd = -1;
    std::string keyText;  // at most 255 bytes
    std::array<PackEntry, MaxRecords> directory{};  // records 1 to R at [0] to
    int recordCount = 0;  // R, the end marker included
    int64_t dataStart = 0;
    std::array<uint8_t, ChunkSize> buffer{};  // all entry data passes through here
    std::vector<uint8_t> block;  // readEntryBlocks' buffers, at most three blocks
    int systemError = 0;  // errno behind the last SystemError or PackUnreadable
    unsigned refusedMode = 0;  // what openPack found in the pack's place, when not a file

    PackReader() = default;
    PackReader(const PackReader&) = delete;
    PackReader& operator=(const PackReader&) = delete;
    ~PackReader();  // an error exit leaves the pack open; the process end closes it
};

// Record number 1 to R.
inline const PackEntry& packRecord(const PackReader& pack, int record) {
    return pack.directory[static_cast<size_t>(record - 1)];
}

// Called with each chunk in file order; it is done with the chunk when it returns.
using ChunkConsumer = std::function<void(const uint8_t* data, size_t count)>;
// The same, and false when it wants no more of the entry.
using ChunkVisitor = std::function<bool(const uint8_t* data, size_t count)>;

// No such file gives PackNotFound; a folder, a FIFO, a device or a file that cannot be
// read gives PackUnreadable, without waiting on it.
PackResult openPack(PackReader& pack, const std::string& path = PackFileName);
PackResult readPackHead(PackReader& pack);
// Record 1 to R. A record outside the layout (negative offset or size, a record number
// outside the directory) is PackCorrupt before anything is read.
PackResult readEntryData(PackReader& pack, int record, const ChunkConsumer& consumer);
// readEntryData that stops, with Ok, once the visitor says so: no more is read.
PackResult visitEntryData(PackReader& pack, int record, const ChunkVisitor& visitor);
// The same bytes as readEntryData, in blocks of up to BlockSize made of whole chunks, each
// chunk unscrambled from its own first byte. A cut entry hands on the whole chunks before
// the cut, as readEntryData does, then fails. An entry of more than one block is read
// ahead on a thread of its own; the consumer is called on the calling thread.
PackResult readEntryBlocks(PackReader& pack, int record, const ChunkConsumer& consumer);
// The key position starts again at the buffer's first byte on every call.
void unscrambleChunk(std::span<uint8_t> buffer, std::string_view keyText);
// Its inverse, for the pack compiler: byte j becomes (byte + K[j mod L]) mod 256.
void scrambleChunk(std::span<uint8_t> buffer, std::string_view keyText);
void closePack(PackReader& pack);

}  // namespace packview
