#include "PackReader.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "HostFiles.h"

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
    unsigned mode = 0;
    int fd = platform::openRegular(path, O_RDONLY, 0, &mode);
    if (fd < 0) {
        pack.systemError = errno;
        pack.refusedMode = mode;
        return errno == ENOENT || errno == ENOTDIR ? PackResult::PackNotFound : PackResult::PackUnreadable;
    }
    pack.fd = fd;
    return PackResult::Ok;
}

PackResult readPackHead(PackReader& pack) {
    pack.keyText.clear();
    pack.recordCount = 0;
    // The head is read in blocks: a header of any length costs a few reads, not one a byte.
    std::vector<uint8_t> block(HeadBlockSize);
    size_t at = 0, filled = 0;
    int64_t consumed = 0;  // bytes of the file before block[0]
    auto more = [&]() -> ssize_t {
        consumed += static_cast<int64_t>(filled);
        at = filled = 0;
        ssize_t n = readFully(pack.fd, block.data(), block.size());
        if (n > 0) filled = static_cast<size_t>(n);
        return n;
    };
    auto nextByte = [&](uint8_t& byte) -> PackResult {
        if (at == filled) {
            ssize_t n = more();
            if (n < 0) return systemFailure(pack);
            if (n == 0) return PackResult::PackCorrupt;
        }
        byte = block[at++];
        return PackResult::Ok;
    };

    // The header means nothing to us: skip to its delimiter.
    for (;;) {
        const uint8_t* z = static_cast<const uint8_t*>(std::memchr(block.data() + at, Delimiter, filled - at));
        if (z) {
            at = static_cast<size_t>(z - block.data()) + 1;
            break;
        }
        ssize_t n = more();
        if (n < 0) return systemFailure(pack);
        if (n == 0) return PackResult::PackCorrupt;
    }

    for (uint8_t byte = 0;;) {
        if (PackResult r = nextByte(byte); r != PackResult::Ok) return r;
        if (byte == Delimiter) break;
        // A longer key cannot be held, and a shortened one would unscramble garbage.
        if (pack.keyText.size() == MaxKeyLength) return PackResult::PackCorrupt;
        pack.keyText.push_back(static_cast<char>(byte));
    }

    uint8_t record[RecordSize];
    for (;;) {
        // More records than the table holds: no pack writer makes these.
        if (pack.recordCount == MaxRecords) return PackResult::PackCorrupt;
        for (uint8_t& byte : record)
            if (PackResult r = nextByte(byte); r != PackResult::Ok) return r;
        PackEntry& e = pack.directory[static_cast<size_t>(pack.recordCount)];
        e = decodeRecord(record);
        ++pack.recordCount;
        if (isEndMarker(e)) break;
    }

    pack.dataStart = consumed + static_cast<int64_t>(at);
    return PackResult::Ok;
}

namespace {

// A record of the directory whose data lies in the layout: anything else is refused
// before any read.
bool readable(const PackReader& pack, int record) {
    return record >= 1 && record <= pack.recordCount && inLayout(packRecord(pack, record));
}

}  // namespace

PackResult visitEntryData(PackReader& pack, int record, const ChunkVisitor& visitor) {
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
        if (!visitor(pack.buffer.data(), length)) break;
    } while (pos < size);
    return PackResult::Ok;
}

PackResult readEntryData(PackReader& pack, int record, const ChunkConsumer& consumer) {
    return visitEntryData(pack, record, [&](const uint8_t* data, size_t count) {
        consumer(data, count);
        return true;
    });
}

namespace {

typedef uint8_t Bytes16 __attribute__((vector_size(16)));

template <bool Add>
void applyStream(uint8_t* data, const uint8_t* stream, size_t n) {
    // Sixteen bytes at a time: the plain loop is not vectorised at -O2.
    size_t j = 0;
    for (; j + 16 <= n; j += 16) {
        Bytes16 a, k;
        std::memcpy(&a, data + j, 16);
        std::memcpy(&k, stream + j, 16);
        a = Add ? a + k : a - k;
        std::memcpy(data + j, &a, 16);
    }
    for (; j < n; ++j) data[j] = static_cast<uint8_t>(Add ? data[j] + stream[j] : data[j] - stream[j]);
}

// Adds (scrambling) or subtracts (unscrambling) the key, its position starting at the
// buffer's first byte.
template <bool Add>
void applyKey(std::span<uint8_t> buffer, std::string_view keyText) {
    const size_t keyLength = keyText.size();
    if (keyLength == 0) return;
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
    for (size_t done = 0; done < buffer.size(); done += period)
        applyStream<Add>(buffer.data() + done, stream, std::min(buffer.size() - done, period));
}

// The key over one chunk's positions: every chunk starts again at the key's first byte,
// so each chunk of a block is one pass against the same bytes.
class ChunkKey {
public:
    explicit ChunkKey(std::string_view keyText) : none_(keyText.empty()) {
        for (size_t j = 0; !none_ && j < ChunkSize; ++j) bytes_[j] = static_cast<uint8_t>(keyText[j % keyText.size()]);
    }
    void unscramble(uint8_t* data, size_t n) const {
        if (none_) return;
        for (size_t at = 0; at < n; at += ChunkSize)
            applyStream<false>(data + at, bytes_.data(), std::min(ChunkSize, n - at));
    }

private:
    bool none_;
    std::array<uint8_t, ChunkSize> bytes_{};
};

// Blocks in turn through a ring of buffers: a thread of its own reads and unscrambles
// them ahead of the consumer, which gets them in order on the calling thread, so that a
// block's read overlaps the write of the one before.
class BlockRing {
public:
    static constexpr int Slots = 3;

    BlockRing(PackReader& pack, int64_t size, const ChunkKey& key) : pack_(pack), size_(size), key_(key) {
        if (pack.block.size() != Slots * BlockSize) pack.block.assign(Slots * BlockSize, 0);
        // Signals stay with the program's own thread, whose handlers expect them there.
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old);
        reader_ = std::thread([this] { readAll(); });
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
    // Also on the way out of a consumer that throws: the reader is stopped and waited for.
    ~BlockRing() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        reader_.join();
    }
    BlockRing(const BlockRing&) = delete;
    BlockRing& operator=(const BlockRing&) = delete;

    PackResult handOn(const ChunkConsumer& consumer) {
        for (int64_t i = 0;; ++i) {
            Slot s;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return filled_ > i; });
                s = slots_[i % Slots];
            }
            if (s.count > 0) consumer(buffer(i), s.count);
            {
                std::lock_guard lock(mutex_);
                taken_ = i + 1;
            }
            changed_.notify_all();
            if (s.last) {
                if (s.result == PackResult::SystemError) pack_.systemError = s.error;
                return s.result;
            }
        }
    }

private:
    struct Slot {
        size_t count = 0;
        bool last = false;
        PackResult result = PackResult::Ok;
        int error = 0;
    };

    uint8_t* buffer(int64_t i) { return pack_.block.data() + static_cast<size_t>(i % Slots) * BlockSize; }

    void readAll() {
        int64_t pos = 0;
        for (int64_t i = 0;; ++i) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || filled_ - taken_ < Slots; });
                if (stop_) return;
            }
            const size_t length = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(BlockSize), size_ - pos));
            uint8_t* const block = buffer(i);
            const ssize_t got = readFully(pack_.fd, block, length);
            Slot s;
            if (got < 0) {
                s = {0, true, PackResult::SystemError, errno};
            } else {
                pos += got;
                // A cut inside a chunk: that chunk is not handed on, the whole ones before it are.
                const bool cut = static_cast<size_t>(got) < length;
                s.count = cut ? static_cast<size_t>(got) / ChunkSize * ChunkSize : length;
                key_.unscramble(block, s.count);
                s.last = cut || pos >= size_;
                s.result = cut ? PackResult::PackCorrupt : PackResult::Ok;
            }
            {
                std::lock_guard lock(mutex_);
                slots_[i % Slots] = s;
                filled_ = i + 1;
            }
            changed_.notify_all();
            if (s.last) return;
        }
    }

    PackReader& pack_;
    const int64_t size_;
    const ChunkKey& key_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<Slot, Slots> slots_{};
    int64_t filled_ = 0, taken_ = 0;
    bool stop_ = false;
    std::thread reader_;
};

}  // namespace

PackResult readEntryBlocks(PackReader& pack, int record, const ChunkConsumer& consumer) {
    if (!readable(pack, record)) return PackResult::PackCorrupt;
    const int64_t size = packRecord(pack, record).dataSize;
    if (::lseek(pack.fd, static_cast<off_t>(pack.dataStart + packRecord(pack, record).dataOffset), SEEK_SET) < 0)
        return systemFailure(pack);
    const ChunkKey key(pack.keyText);
    if (size > static_cast<int64_t>(BlockSize)) {
        BlockRing ring(pack, size, key);
        return ring.handOn(consumer);
    }
    // One block: read, unscrambled in place and handed on while it is still in the cache.
    if (pack.block.size() < BlockSize) pack.block.assign(BlockSize, 0);
    uint8_t* const block = pack.block.data();
    int64_t pos = 0;
    do {
        size_t length = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(BlockSize), size - pos));
        ssize_t got = readFully(pack.fd, block, length);
        if (got < 0) return systemFailure(pack);
        pos += got;
        // A cut inside a chunk: that chunk is not handed on, the whole ones before it are.
        size_t whole = static_cast<size_t>(got) == length ? length : static_cast<size_t>(got) / ChunkSize * ChunkSize;
        key.unscramble(block, whole);
        if (whole > 0 || length == 0) consumer(block, whole);
        if (static_cast<size_t>(got) < length) return PackResult::PackCorrupt;
    } while (pos < size);
    return PackResult::Ok;
}

void unscrambleChunk(std::span<uint8_t> buffer, std::string_view keyText) { applyKey<false>(buffer, keyText); }

void scrambleChunk(std::span<uint8_t> buffer, std::string_view keyText) { applyKey<true>(buffer, keyText); }

void closePack(PackReader& pack) {
    if (pack.fd >= 0) ::close(pack.fd);
    pack.fd = -1;
}

}  // namespace packview
