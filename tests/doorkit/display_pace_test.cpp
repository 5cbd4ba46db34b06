// The door's file display at a modem's pace: each byte to the caller at its moment, the
// local screen keeping up piece by piece, a key from either side showing the rest at once,
// and the caller's hang-up ending the door meanwhile.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RowText.h"
#include "ScratchDir.h"
#include "door_testing.h"

using namespace doorkit;
using doorkit::testing::fakeChannel;
using doorkit::testing::runDoorProgram;
using doorkit::testing::runDoorToEnd;
using platform::dumpText;
using platform::HeadlessMachine;

namespace {

struct Sent {
    uint64_t at;
    std::string bytes;
    std::string row1;  // the local screen's first row as the byte left
};

// The door of a caller at 38400 with the whole screen as its window; every send from here
// on recorded with its moment and the local screen's first row.
std::vector<Sent>& recordSends(HeadlessMachine& m, EmulationMode emulation) {
    static std::vector<Sent> sends;
    sends.clear();
    initDoor(1, 38400, "Ann", "", 3600, emulation, 0);
    fakeChannel().sent.clear();
    fakeChannel().onCall = [&m](const std::string& call) {
        if (call == "send") sends.push_back({m.millis(), fakeChannel().sends.back(), platform::rowText(m.screen(), 1)});
    };
    return sends;
}

void writeArt(const std::string& bytes) { std::ofstream("ART.ANS", std::ios::binary) << bytes; }

// The local screen after ART.ANS shown at once, to hold the paced one against.
std::string shownAtOnce(EmulationMode emulation) {
    HeadlessMachine m;
    std::string dump;
    runDoorProgram(m, [&] {
        initDoor(1, 38400, "Ann", "", 3600, emulation, 0);
        displayFile("ART.ANS", emulation);
        dump = platform::dumpText(m.screen()) + platform::dumpAttributes(m.screen());
    });
    return dump;
}

}  // namespace

// 240 bytes a second at 2400, each alone at its moment from the first; the local screen
// shows a piece (a colour sequence, an AVATAR code with its arguments) once its last byte
// has gone, and in the end the very screen the art gives at once.
TEST(DisplayPace, EachByteAtItsMomentOnBothSides) {
    struct Case {
        const char* what;
        EmulationMode emulation;
        std::string art;
        std::string firstRowAtEnd;
    };
    const Case cases[] = {
        {"ANSI", EmulationMode::Ansi, "\x1b[1;33mAB\x1b[0;44mCD\r\nEF\r\n", "ABCD"},
        {"AVATAR", EmulationMode::Avatar, std::string("\x16\x01\x1e" "AB\x19X\x03" "CD\r\nEF\r\n"), "ABXXXCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeArt(c.art);
        HeadlessMachine m;
        std::vector<Sent>* sends = nullptr;
        runDoorProgram(m, [&] {
            sends = &recordSends(m, c.emulation);
            paceDisplay(2400);
            displayFile("ART.ANS", c.emulation);
            paceDisplay(0);
            EXPECT_EQ(platform::rowText(m.screen(), 1), c.firstRowAtEnd);
        });
        std::string wire;
        for (const Sent& s : *sends) wire += s.bytes;
        EXPECT_EQ(wire, c.art);
        ASSERT_EQ(sends->size(), c.art.size()) << "one byte a send";
        uint64_t first = sends->front().at;
        for (size_t i = 0; i < sends->size(); ++i) EXPECT_EQ((*sends)[i].at - first, i * 10000 / 2400) << i;
        // As the byte after "A" leaves, the local screen shows "A" and no more: the colour
        // before it was drawn whole once its last byte went.
        size_t afterA = c.art.find('A') + 1;
        EXPECT_EQ((*sends)[afterA].row1, "A");
        EXPECT_EQ(platform::dumpText(m.screen()) + platform::dumpAttributes(m.screen()), shownAtOnce(c.emulation));
    }
}

// A key from the caller or at the local keyboard half a second in: the rest goes at once,
// whole and in order, and the key is taken, so the door's next wait does not find it.
TEST(DisplayPace, AKeyFromEitherSideShowsTheRestAtOnce) {
    std::string art;
    for (int row = 1; row <= 20; ++row) art += "row " + std::to_string(row) + " of the art\r\n";
    for (bool fromCaller : {true, false}) {
        SCOPED_TRACE(fromCaller ? "the caller's key" : "the local key");
        ScratchDir dir;
        writeArt(art);
        HeadlessMachine m;
        if (!fromCaller) {
            m.pause(500);
            m.type("k");
        }
        std::vector<Sent>* sends = nullptr;
        runDoorProgram(m, [&] {
            sends = &recordSends(m, EmulationMode::Ansi);
            if (fromCaller) fakeChannel().type("k", m.millis() + 500);
            paceDisplay(2400);
            displayFile("ART.ANS", EmulationMode::Ansi);
            paceDisplay(0);
            EXPECT_EQ(m.keysLeft(), 0u);
            EXPECT_FALSE(remoteCharReady());
        });
        std::string wire;
        for (const Sent& s : *sends) wire += s.bytes;
        EXPECT_EQ(wire, art);
        // 120 bytes went in the first half second; the rest at the key's moment.
        uint64_t keyAt = sends->front().at + 500;
        size_t paced = 0, atOnce = 0;
        for (const Sent& sent : *sends) (sent.at < keyAt ? paced : atOnce) += sent.bytes.size();
        EXPECT_NEAR(double(paced), 120, 2);
        EXPECT_EQ(sends->back().at, keyAt);
        EXPECT_EQ(paced + atOnce, art.size());
        EXPECT_EQ(platform::rowText(m.screen(), 20), "row 20 of the art");
    }
}

// The caller hangs up while the art is paced: the door ends then, not at the art's end.
TEST(DisplayPace, AHangUpEndsTheDoorAtOnce) {
    ScratchDir dir;
    writeArt(std::string(2400, 'x'));  // ten seconds at 2400
    HeadlessMachine m;
    runDoorToEnd(m, [&] {
        recordSends(m, EmulationMode::Ansi);
        fakeChannel().carrierLostAtMs = int64_t(m.millis()) + 300;
        paceDisplay(2400);
        displayFile("ART.ANS", EmulationMode::Ansi);
    });
    paceDisplay(0);
    // 72 bytes in 300 ms at 2400: the art stopped there, and the door ended.
    EXPECT_NEAR(double(fakeChannel().sent.size()), 73, 2);
    EXPECT_NE(dumpText(m.screen()).find("* Lost Carrier!"), std::string::npos);
}
