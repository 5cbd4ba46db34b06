/*
 * Builds packs as strings, some well formed through makePack and some bent by hand, writes them to
 * a scratch directory and reads them with PackReader. The order is fixed: openPack, then
 * readPackHead, which gives the record count, the key and the start of the data, then the entry
 * reads that rely on these. Entry data arrives through a callback, so the tests compare the sizes
 * of the pieces as well as the bytes. Reading by chunks and reading by blocks are held to the same
 * bytes and the same result.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "pack_fixture.h"

using namespace packview;
using packtest::makePack;

namespace {

// Builds one record whose length byte and name need not agree, for directories that makeEntry
// would not give. The name x is only a placeholder and is overwritten.
std::string record(uint8_t nameLength, std::string name8, int32_t offset, int32_t size, uint8_t hotKey) {
    PackEntry e = makeEntry("x", hotKey, offset, size);
    e.nameLength = nameLength;
    // Pads a short name with zeros and cuts a long one, so the copy fills the name field exactly
    // and nothing of the placeholder stays.
    name8.resize(NameChars, '\0');
    std::copy(name8.begin(), name8.end(), e.name.begin());
    return encodeRecord(e);
}
// All fields zero. It is the first name byte being 0 that ends the directory, not the length byte,
// as the head cases show.
const std::string endMarker = record(0, "", 0, 0, 0);

// Keeps where each callback's piece ended, which the joined bytes alone would not show.
struct Chunks {
    std::vector<size_t> sizes;
    std::string bytes;
};

// dir is declared first, so it is made before the pack is written and outlives the reader. The
// result of the head is kept, not checked, since many tests expect it to fail.
struct Opened {
    packtest::ScratchDir dir;
    PackReader pack;
    PackResult head = PackResult::Ok;
    explicit Opened(const std::string& bytes) {
        packtest::writeFile("VELDRA.PAC", bytes);
        // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(openPack(pack), PackResult::Ok);
        head = readPackHead(pack);
    }
    // Appends to out, so each read that is to be compared needs a fresh Chunks.
    PackResult read(int rec, Chunks& out) {
        return readEntryData(pack, rec, [&](const uint8_t* d, size_t n) {
            out.sizes.push_back(n);
            out.bytes.append(reinterpret_cast<const char*>(d), n);
        });
    }
};

// The first term alone repeats every 256 bytes, and 4096 is a multiple of 256, so all chunks would
// be alike and a swapped one would go unseen. The second term shifts them: byte 0 is 0, while byte
// 4096 is 0 + 4096 / 251 = 16.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

}  // namespace

TEST(PackReader, HeadCases) {
    const std::string sub("\x1a", 1);
    const std::string key255(255, 'K');
    struct Case {
        const char* name;
        std::string bytes;
        PackResult result;
        // Counts the end marker too, so a directory with no entries has 1.
        int records;        // R when the head reads
        std::string key;
        // Header, key, their two delimiters and 19 bytes for each record. With an empty header and
        // key and only the end marker that is 2 + 19 = 21. In the last case the records start at
        // HeadBlockSize - 8, so the first has 8 bytes in one block and 11 in the next.
        int64_t dataStart;
    } cases[] = {
        {"empty file: end inside the header", "", PackResult::PackCorrupt, 0, "", 0},
        {"header without its delimiter", "just text", PackResult::PackCorrupt, 0, "", 0},
        {"key without its delimiter", "hdr" + sub + "key", PackResult::PackCorrupt, 0, "", 0},
        {"no directory at all", sub + sub, PackResult::PackCorrupt, 0, "", 0},
        {"empty header and key, end marker only", sub + sub + endMarker, PackResult::Ok, 1, "", 21},
        {"key of 255 bytes taken whole", "h" + sub + key255 + sub + endMarker, PackResult::Ok, 1, key255,
         2 + 256 + 19},
        {"key of 256 bytes refused", sub + key255 + "K" + sub + endMarker, PackResult::PackCorrupt, 0, "", 0},
        {"last record cut, though it would end the directory",
         sub + sub + record(1, "A", 0, 0, 'a') + endMarker.substr(0, 18), PackResult::PackCorrupt, 0, "", 0},
        {"name length 0 but a first name byte: an entry",
         sub + sub + record(0, "A", 0, 0, 'a') + endMarker, PackResult::Ok, 2, "", 2 + 38},
        {"first name byte 0 ends the directory whatever the length byte",
         sub + sub + record(1, "A", 0, 0, 'a') + record(5, std::string("\0BCDE", 5), 0, 0, 'b') +
             record(1, "Z", 0, 0, 'z'),
         PackResult::Ok, 2, "", 2 + 38},
        // The head is read in blocks: its parts may straddle them.
        {"header over several blocks without its delimiter", std::string(3 * HeadBlockSize, 'h'),
         PackResult::PackCorrupt, 0, "", 0},
        {"key across a block's end", std::string(HeadBlockSize - 2, 'h') + sub + "key" + sub + endMarker,
         PackResult::Ok, 1, "key", static_cast<int64_t>(HeadBlockSize) + 3 + 19},
        {"a record across a block's end",
         std::string(HeadBlockSize - 10, 'h') + sub + sub + record(1, "A", 0, 0, 'a') + endMarker, PackResult::Ok,
         2, "", static_cast<int64_t>(HeadBlockSize) - 8 + 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o(c.bytes);
        EXPECT_EQ(o.head, c.result);
        // After a failure only the result counts; the other fields of the pack are not looked at.
        if (c.result != PackResult::Ok) continue;
        EXPECT_EQ(o.pack.recordCount, c.records);
        EXPECT_EQ(o.pack.keyText, c.key);
        EXPECT_EQ(o.pack.dataStart, c.dataStart);
    }
}

TEST(PackReader, DirectoryHoldsAtMost25Records) {
    std::vector<packtest::Screen> screens;
    for (int i = 0; i < 24; ++i) screens.push_back({"E" + std::to_string(i), static_cast<uint8_t>('a' + i), "x"});
    {
        // In a scope of its own, so the first pack and its scratch directory are gone before the
        // second Opened makes another.
        Opened o(makePack(screens));
        ASSERT_EQ(o.head, PackResult::Ok);
        EXPECT_EQ(o.pack.recordCount, 25);
        // Records count from 1, so record 24 is the last of the screens, E23; record 25 is the end
        // marker.
        EXPECT_EQ(entryName(packRecord(o.pack, 24)), "E23");
    }
    // A 25th entry leaves no room for the end marker.
    screens.push_back({"E24", 'y', "x"});
    Opened o(makePack(screens));
    EXPECT_EQ(o.head, PackResult::PackCorrupt);
}

TEST(PackReader, EntryChunksAndKeyRestart) {
    const std::string data = pattern(10000);
    struct Case {
        const char* name;
        // The 5-byte key is written as two literals because c is a hex digit and would be taken
        // into the escape before it. Neither 5 nor 255 divides 4096, so a key that ran on across
        // chunks would give other bytes.
        std::string key;
        size_t size;
        // Sizes of the callback's pieces: 10000 is 4096 + 4096 + 1808. An entry of size 0 still
        // gets one call, with no bytes.
        std::vector<size_t> chunks;
    } cases[] = {
        {"10000 bytes, 5-byte key", "ab\x01\xff" "c", 10000, {4096, 4096, 1808}},
        {"exactly one chunk", "key", 4096, {4096}},
        {"size 0 is one empty chunk", "key", 0, {0}},
        {"empty key: stored as is", "", 5000, {4096, 904}},
        {"255-byte key", std::string(255, '\x9c'), 10000, {4096, 4096, 1808}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string plain = data.substr(0, c.size);
        // The 5 bytes of MAIN put BIG at offset 5, so its chunks must be counted from its own
        // start and not from the start of the data.
        Opened o(makePack({{"MAIN", 'q', "first"}, {"BIG", 'b', plain}}, c.key));
        ASSERT_EQ(o.head, PackResult::Ok);
        Chunks got;
        ASSERT_EQ(o.read(2, got), PackResult::Ok);
        EXPECT_EQ(got.sizes, c.chunks);
        EXPECT_EQ(got.bytes, plain);
    }
}

TEST(PackReader, ScrambledBytesOnDisk) {
    // Written by hand: the key position starts again at every 4096-byte chunk.
    const std::string key = "ABCDE";
    std::string stored(4097, '\0');
    // A plain 0 is stored as the key byte itself, so these 4096 bytes must read back as zeros.
    for (size_t j = 0; j < 4096; ++j) stored[j] = static_cast<char>(key[j % 5]);
    // The key byte is added when storing, so this is B, and taking away A gives 1. Since 4096 % 5
    // is 1, a key that ran on would take away B and give 0.
    stored[4096] = static_cast<char>('A' + 1);  // plain 1 under K[0], not K[1]
    std::string head = packHead("", key, std::vector{makeEntry("S", 's', 0, 4097)}, 0);
    Opened o(head + stored);
    ASSERT_EQ(o.head, PackResult::Ok);
    Chunks got;
    ASSERT_EQ(o.read(1, got), PackResult::Ok);
    std::string expected(4096, '\0');
    expected += '\x01';
    EXPECT_EQ(got.bytes, expected);
    // Empty key: the data exactly as stored.
    Opened plain(packHead("", "", std::vector{makeEntry("S", 's', 0, 3)}, 0) + "\x1b[m");
    Chunks raw;
    ASSERT_EQ(plain.read(1, raw), PackResult::Ok);
    EXPECT_EQ(raw.bytes, "\x1b[m");
}

TEST(PackReader, EntryFailures) {
    struct Case {
        const char* name;
        // The largest values add up to 4294967294, more than 32 bits hold with a sign, so a sum
        // made in int32_t would overflow and could pass for a small one.
        int32_t offset, size;
        int record;
        PackResult result;
        // The file holds 5000 bytes of data. An entry of 9000 gets its first 4096, but the 904
        // left do not fill the second chunk and are not handed on.
        std::vector<size_t> chunksBefore;
    } cases[] = {
        {"reaches past the end: chunks before the short one handed on", 0, 9000, 1, PackResult::PackCorrupt,
         {4096}},
        {"offset past the end", 100000, 10, 1, PackResult::PackCorrupt, {}},
        {"negative size", 0, -1, 1, PackResult::PackCorrupt, {}},
        {"negative offset", -30, 10, 1, PackResult::PackCorrupt, {}},
        {"largest offset and size", INT32_MAX, INT32_MAX, 1, PackResult::PackCorrupt, {}},
        {"record 0", 0, 10, 0, PackResult::PackCorrupt, {}},
        {"record beyond R", 0, 10, 3, PackResult::PackCorrupt, {}},
        {"the end marker is record R and may be read", 0, 10, 2, PackResult::Ok, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o(packHead("", "key", std::vector{makeEntry("E", 'e', c.offset, c.size)}, 0) + pattern(5000));
        // A bad offset or size does not fail the head; it shows only when that entry is read.
        ASSERT_EQ(o.head, PackResult::Ok);
        Chunks got;
        EXPECT_EQ(o.read(c.record, got), c.result);
        EXPECT_EQ(got.sizes, c.chunksBefore);
    }
}

TEST(PackReader, EntriesInAnyOrderReadAgain) {
    // Data laid out in the other order than the directory, read twice.
    std::string head = packHead("", "xy", std::vector{makeEntry("ONE", '1', 3, 2), makeEntry("TWO", '2', 0, 3)}, 0);
    std::string data = "abcde";
    // Each entry is scrambled by itself, with the key from its start: abc under x, y, x and de
    // under x, y. Scrambled in one run, d would fall under y.
    packview::scrambleChunk(std::span(reinterpret_cast<uint8_t*>(data.data()), 3), "xy");
    packview::scrambleChunk(std::span(reinterpret_cast<uint8_t*>(data.data()) + 3, 2), "xy");
    Opened o(head + data);
    ASSERT_EQ(o.head, PackResult::Ok);
    // The second pass shows that a read does not depend on where the one before it left the file.
    for (int pass = 0; pass < 2; ++pass) {
        Chunks one, two;
        ASSERT_EQ(o.read(1, one), PackResult::Ok);
        ASSERT_EQ(o.read(2, two), PackResult::Ok);
        EXPECT_EQ(one.bytes, "de");
        EXPECT_EQ(two.bytes, "abc");
    }
}

TEST(PackReader, NamesKeepToTheRecord) {
    PackEntry e = makeEntry("ABCDEFGH", 'a', 0, 0);
    EXPECT_EQ(entryName(e), "ABCDEFGH");
    e.nameLength = 200;  // outside the layout: the eight characters there are
    EXPECT_EQ(entryName(e), "ABCDEFGH");
    // A length below eight cuts the name, though the other letters are still in the record; a
    // larger one, as 200 above, is held to eight.
    e.nameLength = 3;
    EXPECT_EQ(entryName(e), "ABC");
}

// Only a missing pack is "not found"; anything else in its place is named for what it is,
// and a FIFO is never waited on.
TEST(PackReader, OpenTellsMissingFromUnreadable) {
    packtest::ScratchDir dir;
    PackReader pack;
    EXPECT_EQ(openPack(pack), PackResult::PackNotFound);
    // A missing folder on the way counts as a missing pack too.
    EXPECT_EQ(openPack(pack, "NOPE/VELDRA.PAC"), PackResult::PackNotFound);
    mkdir("VELDRA.PAC", 0755);
    EXPECT_EQ(openPack(pack), PackResult::PackUnreadable);
    // refusedMode holds the file mode of what was refused. One reader serves all the opens here,
    // so it is checked right after each of them.
    EXPECT_TRUE(S_ISDIR(pack.refusedMode));
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test.
    mkfifo("FIFO.PAC", 0644);
    EXPECT_EQ(openPack(pack, "FIFO.PAC"), PackResult::PackUnreadable);
    EXPECT_TRUE(S_ISFIFO(pack.refusedMode));
    EXPECT_EQ(openPack(pack, "/dev/null"), PackResult::PackUnreadable);
    EXPECT_TRUE(S_ISCHR(pack.refusedMode));
}

// Decompiling reads in blocks: the same bytes as chunk by chunk, the key starting again at
// every chunk inside a block, and a cut entry handing on the whole chunks before the cut.
TEST(PackReader, BlocksGiveWhatChunksGive) {
    const size_t block = BlockSize;
    const std::string data = pattern(7 * block + 3 * ChunkSize);
    struct Case {
        const char* name;
        size_t size;        // the record's size
        size_t stored;      // bytes of data in the file
        PackResult result;
        // Whole chunks only once the data is cut: with 5000 bytes left in the second block, one
        // chunk of 4096 is handed on and the other 904 bytes are not.
        size_t delivered;   // bytes handed on
    } cases[] = {
        {"size 0", 0, 0, PackResult::Ok, 0},
        {"within one block", 10000, 10000, PackResult::Ok, 10000},
        {"exactly one block", block, block, PackResult::Ok, block},
        {"one block and a bit", block + ChunkSize + 3, block + ChunkSize + 3, PackResult::Ok, block + ChunkSize + 3},
        {"cut inside the second block's second chunk", block + 9000, block + 5000, PackResult::PackCorrupt,
         block + ChunkSize},
        {"cut inside the first chunk", 3000, 100, PackResult::PackCorrupt, 0},
        {"seven blocks and a bit", 7 * block + 3 * ChunkSize, 7 * block + 3 * ChunkSize, PackResult::Ok,
         7 * block + 3 * ChunkSize},
        {"cut at the end of the fifth block", 7 * block, 5 * block, PackResult::PackCorrupt, 5 * block},
        {"cut inside the sixth block", 7 * block, 5 * block + 2 * ChunkSize + 7, PackResult::PackCorrupt,
         5 * block + 2 * ChunkSize},
    };
    for (const std::string& key : {std::string("ab\x01\xff" "c"), std::string()})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (key.empty() ? ", empty key" : ""));
        std::string stored = makePack({{"BIG", 'b', data.substr(0, c.size)}}, key);
        // Cuts the tail of the data while the record keeps its full size. Taking c.size from the
        // length leaves the head: size 3000 with 100 stored drops the last 2900 bytes.
        stored.resize(stored.size() - c.size + c.stored);
        Opened o(stored);
        ASSERT_EQ(o.head, PackResult::Ok);
        std::vector<size_t> sizes;
        std::string got;
        PackResult r = readEntryBlocks(o.pack, 1, [&](const uint8_t* d, size_t n) {
            sizes.push_back(n);
            got.append(reinterpret_cast<const char*>(d), n);
        });
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(got, data.substr(0, c.delivered));
        // Only the last piece may end inside a chunk. Written as i + 1 < size because size() - 1
        // would wrap round when there are no pieces.
        for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i] % ChunkSize, 0u);
        for (size_t n : sizes) EXPECT_LE(n, block);
    }
}

// A consumer that gives up (a full disk ends the program) leaves the reading cleanly, and
// the pack reads again from the start afterwards.
TEST(PackReader, BlocksStopWhenTheConsumerGivesUp) {
    // Pieces are at most one block, so this takes at least seven calls and the throw in the second
    // comes with most of the data unread.
    const std::string data = pattern(6 * BlockSize + 5);
    Opened o(makePack({{"BIG", 'b', data}}, "key"));
    ASSERT_EQ(o.head, PackResult::Ok);
    // A type of its own, so no other exception can pass for the consumer's.
    struct GaveUp {};
    int calls = 0;
    EXPECT_THROW(readEntryBlocks(o.pack, 1,
                                 [&](const uint8_t*, size_t) {
                                     if (++calls == 2) throw GaveUp{};
                                 }),
                 GaveUp);
    // The callback must not be called again once it has thrown.
    EXPECT_EQ(calls, 2);
    std::string got;
    // The same reader as before the throw, so anything left over from the broken read would show
    // in these bytes.
    EXPECT_EQ(readEntryBlocks(o.pack, 1, [&](const uint8_t* d, size_t n) { got.append(reinterpret_cast<const char*>(d), n); }),
              PackResult::Ok);
    // Compared by hand because EXPECT_EQ would print both long binary strings on a failure.
    EXPECT_TRUE(got == data) << "bytes differ";
}
