/*
 * Checks that KeyDecoder turns the bytes a terminal or a pipe sends into PC key codes. Time is
 * just a number handed to feed and expire, so the timeout cases run without sleeping. Table cases
 * go through decode, which feeds the chunks, lets the timeout pass and drains the queue of keys;
 * tests that look at held bytes or at refusals drive a decoder directly. The last test feeds
 * random bytes and checks the form of the result, not its exact keys.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Keyboard.h"

using platform::KeyDecoder;

namespace {

struct Chunk {
    std::string bytes;
    uint64_t atMs;
};

struct KeyCase {
    const char* name;
    std::vector<Chunk> input;
    std::vector<int> keys;  // PC codes: 0 then the scan code for keys without a character
};

std::vector<int> decode(const std::vector<Chunk>& input, bool lineFeedIsEnter = false) {
    KeyDecoder d(30, lineFeedIsEnter);
    uint64_t last = 0;
    for (const Chunk& c : input) {
        // No expire comes between the chunks, so feed itself has to settle bytes whose 30 ms ran
        // out before it takes the new ones.
        d.feed(c.bytes, c.atMs);
        last = c.atMs;
    }
    // Far past the 30 ms limit, so an Esc or a cut sequence still held is settled; without this a
    // lone Esc would give no key.
    d.expire(last + 1000);
    std::vector<int> keys;
    while (d.keyWaiting()) keys.push_back(d.nextKey());
    return keys;
}

}  // namespace

TEST(KeyDecoder, TerminalSequencesToPcCodes) {
    // Some literals are split, as in "\x9b" "A", because a hex escape takes in every hex digit
    // that follows it. Ctrl+@ is built with std::string(1, '\0') since a plain "\0" literal would
    // give an empty string.
    const KeyCase cases[] = {
        {"letters and digits", {{"aZ9 ", 0}}, {'a', 'Z', '9', ' '}},
        {"Enter, Backspace (DEL and ^H), Tab", {{"\r\x7f\b\t", 0}}, {13, 8, 8, 9}},
        {"Ctrl+C and Ctrl+Z are keys", {{"\x03\x1a", 0}}, {3, 26}},
        {"Ctrl+@ is 0 3", {{std::string(1, '\0'), 0}}, {0, 3}},
        {"Ctrl+J stays 10 on a terminal", {{"\n", 0}}, {10}},
        {"xterm cursor keys", {{"\x1b[A\x1b[B\x1b[C\x1b[D", 0}}, {0, 72, 0, 80, 0, 77, 0, 75}},
        {"application cursor keys", {{"\x1bOA\x1bOB\x1bOC\x1bOD", 0}}, {0, 72, 0, 80, 0, 77, 0, 75}},
        {"xterm Home End", {{"\x1b[H\x1b[F\x1bOH\x1bOF", 0}}, {0, 71, 0, 79, 0, 71, 0, 79}},
        {"vt220 editing keys", {{"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~", 0}},
         {0, 71, 0, 82, 0, 83, 0, 79, 0, 73, 0, 81}},
        {"rxvt Home End", {{"\x1b[7~\x1b[8~", 0}}, {0, 71, 0, 79}},
        {"F1-F4 as SS3 (xterm, vt220)", {{"\x1bOP\x1bOQ\x1bOR\x1bOS", 0}}, {0, 59, 0, 60, 0, 61, 0, 62}},
        {"F1-F5 as CSI n~ (rxvt)", {{"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", 0}},
         {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
        {"F5-F12", {{"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~", 0}},
         {0, 63, 0, 64, 0, 65, 0, 66, 0, 67, 0, 68, 0, 133, 0, 134}},
        {"Linux console F1-F5", {{"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", 0}},
         {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
        {"modifiers give the plain key", {{"\x1b[1;5A\x1b[3;2~\x1b[1;2P\x1bO2Q", 0}},
         {0, 72, 0, 83, 0, 59, 0, 60}},
        {"rxvt shifted and control keys", {{"\x1b[a\x1bOd\x1b[5^\x1b[6$\x1b[2@", 0}},
         {0, 72, 0, 75, 0, 73, 0, 81, 0, 82}},
        {"Shift+Tab", {{"\x1b[Z", 0}}, {0, 15}},
        {"8-bit CSI and SS3", {{"\x9b" "A\x8fP", 0}}, {0, 72, 0, 59}},
        {"keypad in application mode", {{"\x1bOM\x1bOp\x1bOy\x1bOk\x1bOm", 0}}, {13, '0', '9', '+', '-'}},
        {"Alt+letter and Alt+digit", {{"\x1bx\x1bQ\x1b" "1\x1b" "0", 0}}, {0, 45, 0, 16, 0, 120, 0, 129}},
        {"focus, mouse and reply sequences are dropped",
         {{"\x1b[I\x1b[<0;5;7M\x1b[?1;2c\x1b[12;40Rx", 0}}, {'x'}},
        {"unknown ~ key is dropped", {{"\x1b[99~y", 0}}, {'y'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.input), c.keys);
    }
}

TEST(KeyDecoder, LoneEscIsToldApartByTheTimeout) {
    // The gap decides: [A coming 100 ms after Esc gives 27, '[', 'A', while [ at 5 ms and A at 10
    // ms give 0, 72. What is left at the timeout depends on how far it got: Esc [ becomes two
    // keys, Esc O becomes Alt+O, but Esc [12 gives nothing.
    const KeyCase cases[] = {
        {"a lone Esc", {{"\x1b", 0}}, {27}},
        {"Esc then [A after the timeout", {{"\x1b", 0}, {"[A", 100}}, {27, '[', 'A'}},
        {"a sequence split across reads within the timeout", {{"\x1b", 0}, {"[", 5}, {"A", 10}}, {0, 72}},
        {"Esc Esc", {{"\x1b\x1b", 0}}, {27, 27}},
        {"Esc before a sequence", {{"\x1b\x1b[B", 0}}, {27, 0, 80}},
        {"Esc then a non-letter", {{"\x1b.", 0}}, {27, '.'}},
        {"a cut sequence is dropped at the timeout", {{"\x1b[12", 0}, {"x", 100}}, {'x'}},
        {"Esc [ alone at the timeout", {{"\x1b[", 0}}, {27, '['}},
        {"Esc O alone at the timeout is Alt+O", {{"\x1bO", 0}}, {0, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.input), c.keys);
    }
}

TEST(KeyDecoder, HeldEscWaitsForItsTimeout) {
    KeyDecoder d(30);
    d.feed("\x1b", 1000);
    EXPECT_FALSE(d.keyWaiting());
    // The deadline is 1000 + 30 = 1030, so 20 ms are left at 1010. The two expire calls below take
    // either side of it: 1029 still holds the Esc, 1030 releases it.
    EXPECT_EQ(d.msUntilExpiry(1010), 20);
    d.expire(1029);
    EXPECT_FALSE(d.keyWaiting());
    d.expire(1030);
    ASSERT_TRUE(d.keyWaiting());
    EXPECT_EQ(d.nextKey(), 27);
    // -1 means that nothing is held, so there is no deadline to wait for.
    EXPECT_EQ(d.msUntilExpiry(1030), -1);
}

TEST(KeyDecoder, Utf8ToCp437) {
    // The expected values are CP437 codes. Bytes that do not form valid UTF-8 are read one by one
    // as Latin-1: \xe9 is é, which is 0x82 in CP437. In the overlong case only \xe0 (à, 0x85)
    // gives a key; the two bytes after it type nothing.
    const KeyCase cases[] = {
        {"accents and box drawing", {{"é█░╔═╗", 0}}, {0x82, 0xdb, 0xb0, 0xc9, 0xcd, 0xbb}},
        {"control pictures and house", {{"☺⌂", 0}}, {1, 127}},
        {"split across reads", {{"\xe2\x96", 0}, {"\x88", 5}}, {0xdb}},
        {"no CP437 glyph: nothing typed", {{"€中x", 0}}, {'x'}},
        {"bad bytes read as Latin-1", {{"\xe9t\xff", 0}}, {0x82, 't', 0x98}},
        {"cut character read as Latin-1 at the timeout", {{"\xc4", 0}}, {0x8e}},
        {"overlong form is not a character", {{"\xe0\x80\xaf", 0}}, {0x85}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.input), c.keys);
    }
}

// What has no CP437 form is refused with the bell, once a character, and types nothing.
TEST(KeyDecoder, CharacterWithoutACp437FormIsRefused) {
    KeyDecoder d(30);
    std::vector<int> refusedAt;  // how many keys were typed at each refusal
    // Called while the decoder is being fed; the keys typed so far are still queued then, as the
    // test takes none out before the end.
    d.onRefused = [&] { refusedAt.push_back(static_cast<int>(d.keyWaiting())); };
    d.feed("a\xe2\x82\xac", 0);  // a, then a euro sign
    d.feed("\xf0\x9f\x98", 1);  // an emoji cut between reads
    d.feed("\x80\xc3\xa9", 2);   // its last byte, then é
    d.expire(1000);
    std::vector<int> keys;
    while (d.keyWaiting()) keys.push_back(d.nextKey());
    EXPECT_EQ(keys, (std::vector<int>{'a', 0x82}));
    // One entry for the euro sign and one for the emoji, though the emoji's four bytes span two
    // reads. Both are 1 because only the a is queued at that point.
    EXPECT_EQ(refusedAt, (std::vector<int>{1, 1}));
}

TEST(KeyDecoder, LineFeedIsEnterFromAPipe) {
    EXPECT_EQ(decode({{"a\nb\r\nc\r\r", 0}}, true), (std::vector<int>{'a', 13, 'b', 13, 'c', 13, 13}));
    // The \r is remembered beyond the 30 ms timeout: a \n that comes 200 ms later still belongs to
    // it and adds no second Enter.
    EXPECT_EQ(decode({{"a\r", 0}, {"\n", 200}}, true), (std::vector<int>{'a', 13}));
}

// Whatever arrives, in whatever pieces: once the timeout has passed nothing is held, and
// a 0 is always followed by its scan code.
TEST(KeyDecoder, AnyBytesGiveWellFormedKeys) {
    // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
    std::mt19937 rng(11);
    const std::string alphabet = "\x1b[O;0123456789~^$@ABCDHPZabcqM\x9b\x8f\xc3\xa9\xe2\x96\x88\xf0\x7f\r\n";
    for (int round = 0; round < 2000; ++round) {
        KeyDecoder d(30, round % 2 == 0);
        uint64_t t = 0;
        std::string trace;
        // Counting down to 0 inclusive gives 1 to 6 chunks, each of 0 to 7 bytes, so empty reads
        // occur too.
        for (int chunk = static_cast<int>(rng() % 6); chunk >= 0; --chunk) {
            std::string bytes;
            for (int n = static_cast<int>(rng() % 8); n > 0; --n)
                bytes += rng() % 4 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng());
            // Steps of 0 to 59 ms fall on both sides of the 30 ms timeout.
            t += rng() % 60;
            d.feed(bytes, t);
            trace += bytes;
        }
        d.expire(t + 30);
        SCOPED_TRACE(::testing::PrintToString(trace));
        ASSERT_EQ(d.msUntilExpiry(t + 30), -1);
        std::vector<int> keys;
        while (d.keyWaiting()) keys.push_back(d.nextKey());
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == 0) {
                ASSERT_LT(i + 1, keys.size());
                // The ++i steps over the scan code so that the loop does not take it for a key of
                // its own; the bound check above has to come first.
                ASSERT_NE(keys[++i], 0);
            }
        }
    }
}
