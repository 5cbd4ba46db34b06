// The telnet filter on its own: bytes in, the door's bytes and the answers out.
#include <gtest/gtest.h>

#include "Telnet.h"

using doorkit::TelnetFilter;
using namespace std::string_literals;

namespace {

const std::string Negotiation = "\xFF\xFB\x01"    // WILL ECHO
                                "\xFF\xFB\x03"    // WILL SGA
                                "\xFF\xFD\x03"    // DO SGA
                                "\xFF\xFB\x00"    // WILL BINARY
                                "\xFF\xFD\x00"s;  // DO BINARY

TEST(Telnet, DoorAsksForEchoCharacterModeAndBinary) {
    TelnetFilter t;
    EXPECT_EQ(t.start(), Negotiation);
}

TEST(Telnet, OutputDoublesIacOnly) {
    std::string wire;
    TelnetFilter::escape("a\xFF" "b\xFF\xFF\x00"s, wire);
    EXPECT_EQ(wire, "a\xFF\xFF" "b\xFF\xFF\xFF\xFF\x00"s);
}

// Each case: what the caller sends, read by read; the bytes the door then gets, and what
// the door answers on the wire. The door has made its opening requests.
TEST(Telnet, CommandsAreTakenOutOfTheInputEvenWhenSplitAcrossReads) {
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        std::string keys;
        std::string answer;
    };
    const Case cases[] = {
        {"0xFF doubled, split between its two bytes", {"a\xFF", "\xFF" "b"}, "a\xFF" "b", ""},
        {"agreement to what we asked is not answered", {"\xFF", "\xFD", "\x01" "c"}, "c", ""},
        {"all five agreed at once", {"\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x03\xFF\xFD\x00\xFF\xFB\x00" "x"s}, "x", ""},
        {"unknown option asked of us is refused", {"\xFF\xFD\x18"}, "", "\xFF\xFC\x18"},
        {"unknown option offered is declined", {"\xFF\xFB\x1F" "k"}, "k", "\xFF\xFE\x1F"},
        {"peer echo declined", {"\xFF\xFB\x01"}, "", "\xFF\xFE\x01"},
        {"switching our echo off is confirmed once",
         {"\xFF\xFD\x01\xFF\xFE\x01\xFF\xFE\x01"s}, "", "\xFF\xFC\x01"},
        {"echo switched back on after it was off is agreed to",
         {"\xFF\xFD\x01\xFF\xFE\x01\xFF\xFD\x01"s}, "", "\xFF\xFC\x01\xFF\xFB\x01"},
        {"refusal of what we asked is not answered", {"\xFF\xFC\x00\xFF\xFE\x00" "z"s}, "z", ""},
        {"subnegotiation split over three reads",
         {"\xFF\xFA\x1F\x00"s, "\x50\x00\x18\xFF"s, "\xF0" "d"}, "d", ""},
        {"0xFF inside a subnegotiation", {"\xFF\xFA\x18\x00\xFF\xFF\x41\xFF\xF0" "e"s}, "e", ""},
        {"NOP, GA and AYT dropped", {"\xFF\xF1" "f\xFF\xF9\xFF\xF6" "g"}, "fg", ""},
        {"Enter as CR NUL and CR LF is one CR", {"\r\0x\r\ny"s}, "\rx\ry", ""},
        {"CR NUL split across reads", {"\r", "\0q"s}, "\rq", ""},
        {"CR CR LF is two CRs", {"\r\r\n"s}, "\r\r", ""},
        {"lone LF and NUL are keys", {"\n\0"s}, "\n\0"s, ""},
        {"in binary mode CR NUL is two keys", {"\xFF\xFB\x00"s, "\r\0"s}, "\r\0"s, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TelnetFilter t;
        t.start();
        std::string keys, answer;
        for (const std::string& chunk : c.reads) t.receive(chunk, keys, answer);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(answer, c.answer);
    }
}

// A peer that answers every answer must not make the two sides talk for ever: feeding the
// door's answers back as the peer's own requests settles after one round.
TEST(Telnet, NegotiationSettles) {
    TelnetFilter t;
    t.start();
    std::string keys, answer;
    t.receive("\xFF\xFD\x18\xFF\xFB\x1F\xFF\xFE\x01"s, keys, answer);
    ASSERT_FALSE(answer.empty());
    for (int round = 0; round < 3; ++round) {
        std::string next;
        t.receive(answer, keys, next);
        answer = next;
    }
    EXPECT_EQ(answer, "");
    EXPECT_EQ(keys, "");
}

}  // namespace
