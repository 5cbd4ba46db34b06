#include "PackReader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace packview {

namespace {

// Reads until count bytes are in or the file ends; -1 when the system refuses.
ssize_t readFully(int fd, uint8_t* into, size_t count) {
    size_t got = 0;
    while (got < count) {
        ssize_t n = ::read(fd, into + got, count - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

int32_t littleEndian32(const uint8_t* p) {
    uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return static_cast<int32_t>(v);
}

PackEntry decodeRecord(const uint8_t* r) {
    PackEntry e;
    e.nameLength = r[0];
    std::copy(r + 1, r + 1 + NameChars, e.name.begin());
    e.dataOffset = littleEndian32(r + 9);
    e.dataSize = littleEndian32(r + 13);
    e.hotKey = r[17];
    e.reserved = r[18];
    return e;
}

PackResult systemFailure(PackReader& pack) {
    pack.systemError = errno;
    return PackResult::SystemError;
}

}  // namespace

std::string entryName(const PackEntry& entry) {
    size_t used = std::min<size_t>(entry.nameLength, NameChars);
    return std::string(reinterpret_cast<const char*>(entry.name.data()), used);
}

PackReader::~PackReader() {
    if (fd >= 0) ::close(fd);
}

PackResult openPack(PackReader& pack, const std::string& path) {
    closePack(pack);
    // Non-blocking so that a FIFO of that name cannot hang the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return PackResult::PackNotFound;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return PackResult::PackNotFound;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    pack.fd = fd;
    return PackResult::Ok;
}

PackResult readPackHead(PackReader& pack) {
    pack.keyText.clear();
    pack.recordCount = 0;
    uint8_t byte = 0;

    // The header means nothing to us: skip to its delimiter.
    for (;;) {
        ssize_t n = readFully(pack.fd, &byte, 1);
        if (n < 0) return systemFailure(pack);
        if (n == 0) return PackResult::PackCorrupt;
        if (byte == Delimiter) break;
    }

    for (;;) {
        ssize_t n = readFully(pack.fd, &byte, 1);
        if (n < 0) return systemFailure(pack);
        if (n == 0) return PackResult::PackCorrupt;
        if (byte == Delimiter) break;
        // A longer key cannot be held, and a shortened one would unscramble garbage.
        if (pack.keyText.size() == MaxKeyLength) return PackResult::PackCorrupt;
        pack.keyText.push_back(static_cast<char>(byte));
    }

    uint8_t record[RecordSize];
    for (;;) {
        // More records than the table holds: no pack writer makes these.
        if (pack.recordCount == MaxRecords) return PackResult::PackCorrupt;
        ssize_t n = readFully(pack.fd, record, RecordSize);
        if (n < 0) return systemFailure(pack);
        if (static_cast<size_t>(n) < RecordSize) return PackResult::PackCorrupt;
        PackEntry& e = pack.directory[static_cast<size_t>(pack.recordCount)];
        e = decodeRecord(record);
        ++pack.recordCount;
        if (isEndMarker(e)) break;
    }

    off_t here = ::lseek(pack.fd, 0, SEEK_CUR);
    if (here < 0) return systemFailure(pack);
    pack.dataStart = here;
    return PackResult::Ok;
}

namespace {

// A record of the directory whose data lies in the layout: anything else is refused
// before any read.
bool readable(const PackReader& pack, int record) {
    return record >= 1 && record <= pack.recordCount && inLayout(packRecord(pack, record));
}

}  // namespace

PackResult readEntryData(PackReader& pack, int record, const ChunkConsumer& consumer) {
    if (!readable(pack, record)) return PackResult::PackCorrupt;
    if (::lseek(pack.fd, static_cast<off_t>(pack.dataStart + packRecord(pack, record).dataOffset), SEEK_SET) < 0)
        return systemFailure(pack);
    const int64_t size = packRecord(pack, record).dataSize;
    int64_t pos = 0;
    do {
        size_t length = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(ChunkSize), size - pos));
        ssize_t got = readFully(pack.fd, pack.buffer.data(), length);
        if (got < 0) return systemFailure(pack);
        pos += got;
        if (static_cast<size_t>(got) < length) return PackResult::PackCorrupt;
        unscrambleChunk(std::span(pack.buffer.data(), length), pack.keyText);
        consumer(pack.buffer.data(), length);
    } while (pos < size);
    return PackResult::Ok;
}

namespace {

// The pack's bytes [at, at + length) mapped, when every page of them is in memory already:
// they are then unscrambled straight from the page cache, which saves the copy a read
// makes. Anything else (the system cannot map the file, or a page would come from the
// disk, where a read error would be a signal instead of an error number) is left to read().
struct MappedBytes {
    void* map = MAP_FAILED;
    size_t mapLength = 0;
    const uint8_t* bytes = nullptr;
    MappedBytes(int fd, int64_t at, size_t length) {
        static const int64_t page = ::sysconf(_SC_PAGESIZE);
        const int64_t start = at / page * page;
        mapLength = static_cast<size_t>(at - start) + length;
        map = ::mmap(nullptr, mapLength, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(start));
        if (map == MAP_FAILED) return;
        unsigned char resident[BlockSize / 4096 + 2];
        const size_t pages = (mapLength + static_cast<size_t>(page) - 1) / static_cast<size_t>(page);
        bool all = pages <= sizeof resident && ::mincore(map, mapLength, resident) == 0;
        for (size_t i = 0; all && i < pages; ++i) all = (resident[i] & 1) != 0;
        if (!all) {
            ::munmap(map, mapLength);
            map = MAP_FAILED;
            return;
        }
        bytes = static_cast<const uint8_t*>(map) + (at - start);
    }
    ~MappedBytes() {
        if (map != MAP_FAILED) ::munmap(map, mapLength);
    }
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;
};

}  // namespace

PackResult readEntryBlocks(PackReader& pack, int record, const ChunkConsumer& consumer) {
    // Each block is mapped or seeks for itself.
    if (!readable(pack, record)) return PackResult::PackCorrupt;
    if (pack.block.size() != BlockSize) pack.block.assign(BlockSize, 0);
    uint8_t* const block = pack.block.data();
    const int64_t size = packRecord(pack, record).dataSize;
    const int64_t start = pack.dataStart + packRecord(pack, record).dataOffset;
    struct stat st {};
    const int64_t fileSize = ::fstat(pack.fd, &st) == 0 ? st.st_size : 0;
    int64_t pos = 0;
    do {
        size_t length = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(BlockSize), size - pos));
        ssize_t got = -1;
        // Only a block the file holds whole is mapped; a cut one is read, up to the cut.
        if (length > 0 && start + pos + static_cast<int64_t>(length) <= fileSize) {
            MappedBytes mapped(pack.fd, start + pos, length);
            if (mapped.bytes) {
                unscrambleChunksInto(block, mapped.bytes, length, pack.keyText);
                got = static_cast<ssize_t>(length);
            }
        }
        if (got < 0) {
            if (::lseek(pack.fd, static_cast<off_t>(start + pos), SEEK_SET) < 0) return systemFailure(pack);
            got = readFully(pack.fd, block, length);
            if (got < 0) return systemFailure(pack);
            unscrambleChunks(std::span(block, static_cast<size_t>(got)), pack.keyText);
        }
        pos += got;
        // A cut inside a chunk: that chunk is not handed on, the whole ones before it are.
        size_t whole = static_cast<size_t>(got) == length ? length : static_cast<size_t>(got) / ChunkSize * ChunkSize;
        if (whole > 0 || length == 0) consumer(block, whole);
        if (static_cast<size_t>(got) < length) return PackResult::PackCorrupt;
    } while (pos < size);
    return PackResult::Ok;
}

namespace {

typedef uint8_t Bytes16 __attribute__((vector_size(16)));

void applyStream(uint8_t* out, const uint8_t* in, const uint8_t* stream, size_t n, bool add) {
    // Sixteen bytes at a time: the plain loop is not vectorised at -O2.
    size_t j = 0;
    for (; j + 16 <= n; j += 16) {
        Bytes16 a, k;
        std::memcpy(&a, in + j, 16);
        std::memcpy(&k, stream + j, 16);
        a = add ? a + k : a - k;
        std::memcpy(out + j, &a, 16);
    }
    for (; j < n; ++j) out[j] = static_cast<uint8_t>(add ? in[j] + stream[j] : in[j] - stream[j]);
}

// Adds (scrambling) or subtracts (unscrambling) the key, its position starting at the
// buffer's first byte and again every `restart` bytes.
void applyKey(uint8_t* out, const uint8_t* in, size_t n, std::string_view keyText, bool add, size_t restart) {
    const size_t keyLength = keyText.size();
    if (keyLength == 0) {
        if (out != in) std::memcpy(out, in, n);
        return;
    }
    // The key laid out over whole key periods once, so that the loop runs over plain
    // arrays the compiler can vectorise.
    uint8_t stream[ChunkSize];
    const size_t period = ChunkSize / keyLength * keyLength;
    size_t filled = keyLength;
    std::memcpy(stream, keyText.data(), keyLength);
    while (filled < period) {
        size_t more = std::min(filled, period - filled);
        std::memcpy(stream + filled, stream, more);
        filled += more;
    }
    for (size_t chunk = 0; chunk < n; chunk += restart) {
        const size_t chunkEnd = std::min(n, chunk + restart);
        for (size_t done = chunk; done < chunkEnd; done += period)
            applyStream(out + done, in + done, stream, std::min(chunkEnd - done, period), add);
    }
}

}  // namespace

void unscrambleChunk(std::span<uint8_t> buffer, std::string_view keyText) {
    applyKey(buffer.data(), buffer.data(), buffer.size(), keyText, false, buffer.size());
}

void unscrambleChunks(std::span<uint8_t> buffer, std::string_view keyText) {
    applyKey(buffer.data(), buffer.data(), buffer.size(), keyText, false, ChunkSize);
}

void unscrambleChunksInto(uint8_t* out, const uint8_t* in, size_t n, std::string_view keyText) {
    applyKey(out, in, n, keyText, false, ChunkSize);
}

void scrambleChunk(std::span<uint8_t> buffer, std::string_view keyText) {
    applyKey(buffer.data(), buffer.data(), buffer.size(), keyText, true, buffer.size());
}

void closePack(PackReader& pack) {
    if (pack.fd >= 0) ::close(pack.fd);
    pack.fd = -1;
}

}  // namespace packview
