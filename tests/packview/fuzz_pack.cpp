// libFuzzer target: any bytes as a pack, its head read and every record's data read, chunk
// by chunk and in the decompiler's blocks, which must give the same bytes and result.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "PackReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int fd = memfd_create("pack", 0);
    if (fd < 0) std::abort();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    packview::PackReader pack;
    if (packview::openPack(pack, "/proc/self/fd/" + std::to_string(fd)) != packview::PackResult::Ok) std::abort();
    if (packview::readPackHead(pack) != packview::PackResult::Ok) return 0;
    if (pack.recordCount < 1 || pack.recordCount > packview::MaxRecords || pack.keyText.size() > 255) std::abort();
    for (int r = 0; r <= pack.recordCount + 1; ++r) {
        std::string chunks, blocks;
        packview::PackResult byChunk = packview::readEntryData(pack, r, [&](const uint8_t* chunk, size_t n) {
            if (n > packview::ChunkSize) std::abort();
            chunks.append(reinterpret_cast<const char*>(chunk), n);
        });
        packview::PackResult byBlock = packview::readEntryBlocks(pack, r, [&](const uint8_t* block, size_t n) {
            if (n > packview::BlockSize) std::abort();
            blocks.append(reinterpret_cast<const char*>(block), n);
        });
        if (byChunk != byBlock || chunks != blocks) std::abort();
    }
    return 0;
}
