// The door and a caller who reads slowly, stops reading or waits: on the in-memory caller
// and the headless machine's clock.
#include <gtest/gtest.h>

#include "Cp437.h"
#include "Link.h"
#include "RowText.h"
#include "door_testing.h"

using namespace doorkit;
using doorkit::testing::fakeChannel;
using doorkit::testing::runDoorProgram;
using doorkit::testing::runDoorToEnd;
using platform::HeadlessMachine;

namespace {

const std::string Line(79, '#');

bool onScreen(const platform::Screen& s, const std::string& text) {
    for (int row = 1; row <= platform::Screen::Rows; ++row)
        if (platform::rowText(s, row).find(text) != std::string::npos) return true;
    return false;
}

void openLinkedDoor(int32_t timeLimit) { initDoor(1, 38400, "Ann", "", timeLimit, EmulationMode::Ansi, 25); }

}  // namespace

// 28 KB to a caller who takes 3 KB a second: the door keeps at most OutputAhead bytes
// ahead of the caller, and the operator's screen is painted all the while.
TEST(SlowCaller, TheDoorKeepsPaceWithTheCallerAndTheLocalScreenMoves) {
    HeadlessMachine m;
    size_t mostAhead = 0;
    uint64_t started = 0, finished = 0;
    int presentsDuring = 0;
    runDoorProgram(m, [&] {
        openLinkedDoor(3600);
        fakeChannel().readBytesPerSecond = 3000;
        started = m.millis();
        int presentsBefore = m.presents();
        for (int i = 0; i < 350; ++i) {
            writeLine(Line, 1);
            mostAhead = std::max(mostAhead, fakeChannel().queued());
        }
        finished = m.millis();
        presentsDuring = m.presents() - presentsBefore;
    });
    size_t total = 350 * (Line.size() + 2);
    EXPECT_EQ(fakeChannel().sent.size(), total);
    EXPECT_LE(mostAhead, OutputAhead);
    // What the caller could not take at once took its time, and only that.
    uint64_t wanted = (total - OutputAhead) * 1000 / 3000;
    EXPECT_GE(finished - started, wanted - 100);
    EXPECT_LE(finished - started, wanted + 200);
    // At least 30 paints a second while the door waited for the caller.
    EXPECT_GE(presentsDuring, int(wanted / 1000 * 30));
    EXPECT_EQ(platform::rowText(m.screen(), m.screen().cursorY() - 1), Line) << "the local screen got every line";
}

// A caller who stops reading is still timed: the limits count while output waits.
TEST(StoppedCaller, TheLimitsEndTheDoorWhileItsOutputWaits) {
    struct Case {
        const char* name;
        uint16_t inactivityLimit;
        int32_t timeLimit;
        uint64_t endsAtMs;  // after the door opened
        const char* message;
    };
    const Case cases[] = {
        {"inactivity", 30, 3600, 30000, "* Keyboard inactivity timeout!"},
        {"time limit", 0, 45, 45000, "* Daily time limit has been exceeded!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        uint64_t opened = 0, ended = 0;
        int code = runDoorToEnd(m, [&] {
            door().onExit = [&] { ended = m.millis(); };
            callerWatch().inactivityLimit = c.inactivityLimit;
            callerWatch().minuteWarned = true;  // the last minute's warning is not what this shows
            openLinkedDoor(c.timeLimit);
            opened = m.millis();
            fakeChannel().readBytesPerSecond = 0;
            for (;;) writeLine(Line, 1);
        });
        EXPECT_EQ(code, 0);
        EXPECT_GE(ended - opened, c.endsAtMs);
        EXPECT_LT(ended - opened, c.endsAtMs + 1000);
        EXPECT_TRUE(onScreen(m.screen(), c.message));
        // The farewell is queued for the caller behind what they never read.
        EXPECT_NE(fakeChannel().sent.rfind(c.message), std::string::npos);
        EXPECT_EQ(fakeChannel().calls.back(), "close");
    }
}

TEST(StoppedCaller, AHangUpWhileOutputWaitsEndsTheDoorAsALostCarrier) {
    HeadlessMachine m;
    uint64_t ended = 0;
    runDoorToEnd(m, [&] {
        door().onExit = [&] { ended = m.millis(); };
        openLinkedDoor(3600);
        fakeChannel().readBytesPerSecond = 0;
        fakeChannel().carrierLostAtMs = int64_t(m.millis()) + 5000;
        for (;;) writeLine(Line, 1);
    });
    EXPECT_LT(ended, 1000u + 5000u + 200u);
    EXPECT_FALSE(callerLink().online);
    EXPECT_TRUE(onScreen(m.screen(), "* Lost Carrier!"));
}

// Waiting for a key, the door wakes when the status line's clock moves, once a second,
// and not in between.
TEST(Waiting, TheDoorWakesOnceASecondWhileItWaitsForAKey) {
    for (int baud : {0, 38400}) {
        SCOPED_TRACE(baud);
        HeadlessMachine m;
        m.pause(60000);
        m.type("k");
        int presents = 0;
        runDoorProgram(m, [&] {
            initDoor(1, baud, "Ann", "", 3600, EmulationMode::Ansi, 25);
            int before = m.presents();
            EXPECT_EQ(getKey(), 'k');
            presents = m.presents() - before;
        });
        EXPECT_GE(presents, 59);
        EXPECT_LE(presents, 62);
    }
}

// One pass as the program asks for it: with time slicing off it returns at once, with it
// on it gives back a moment only; a key from the caller is taken without waiting.
TEST(Waiting, OnePassWithoutWaitingForAKey) {
    struct Case {
        const char* name;
        bool timeSlicing;
        bool callerTyped;
        uint8_t key;
        uint64_t mostMs;
    };
    const Case cases[] = {
        {"slicing off, nothing typed", false, false, 0, 0},
        {"slicing on, nothing typed", true, false, 0, 10},
        {"slicing off, a caller's key", false, true, 'q', 0},
        {"slicing on, a caller's key", true, true, 'q', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            openLinkedDoor(3600);
            door().waitForKey = false;
            door().timeSlicing = c.timeSlicing;
            if (c.callerTyped) fakeChannel().type("q");
            uint64_t before = m.millis();
            EXPECT_EQ(getKey(), c.key);
            EXPECT_LE(m.millis() - before, c.mostMs);
        });
    }
}

// A paste of 10 KB reaches the door key after key with no wait between them.
TEST(Waiting, ACallersPasteIsTakenWithoutWaits) {
    HeadlessMachine m;
    runDoorProgram(m, [&] {
        openLinkedDoor(3600);
        std::string paste(10000, 'p');
        fakeChannel().type(paste);
        uint64_t before = m.millis();
        std::string got;
        while (got.size() < paste.size()) got += char(getKey());
        EXPECT_EQ(got, paste);
        EXPECT_EQ(m.millis(), before);
    });
}

// A local key the door may not read stays in the way; the caller's key still comes soon.
TEST(Waiting, ALocalKeyNotToBeReadDoesNotHoldUpTheCallersKey) {
    HeadlessMachine m;
    m.type("l");
    runDoorProgram(m, [&] {
        openLinkedDoor(3600);
        door().localKeyboard = false;
        uint64_t typedAt = m.millis() + 300;
        fakeChannel().type("r", typedAt);
        EXPECT_EQ(getKey(), 'r');
        EXPECT_LT(m.millis() - typedAt, 100u);
        EXPECT_EQ(m.keysLeft(), 1u);
    });
}

namespace {

void openUtf8Door() {
    callerLink().callerUtf8 = true;
    openLinkedDoor(3600);
}

}  // namespace

// A caller whose terminal reads UTF-8 gets every CP437 glyph as its UTF-8, art and texts
// alike, while control codes and escape sequences go as they are; the local screen keeps CP437.
TEST(Utf8Caller, GetsEveryGlyphAsUtf8) {
    HeadlessMachine m;
    runDoorProgram(m, [&] {
        openUtf8Door();
        fakeChannel().sent.clear();
        writeAnsiText("\x1b[1;33m\xDB\xB0 A\r\n\a", 0);
        EXPECT_EQ(fakeChannel().sent, "\x1b[1;33m\xE2\x96\x88\xE2\x96\x91 A\r\n\a");
        EXPECT_EQ(m.screen().cell(1, 1).ch, 0xDB);
        fakeChannel().sent.clear();
        writeText("caf\x82");
        EXPECT_EQ(fakeChannel().sent, "caf\xC3\xA9");

        // All 256 codes: valid UTF-8 throughout, each character standing for its code.
        std::string all;
        for (int c = 0; c < 256; ++c) all += char(c);
        fakeChannel().sent.clear();
        sendBytes(all);
        std::string_view got = fakeChannel().sent;
        std::string back;
        while (!got.empty()) {
            char32_t cp = 0;
            size_t length = 0;
            ASSERT_EQ(platform::decodeUtf8(got, cp, length), platform::Utf8::Whole) << "after " << back.size();
            back += char(cp < 0x80 ? int(cp) : platform::unicodeToCp437(cp));
            got.remove_prefix(length);
        }
        EXPECT_EQ(back, all);
    });
}

// An AVATAR caller on a UTF-8 terminal: the number bytes of AVATAR codes (attribute,
// position, repeat count) go as they are, across sends too; the glyphs as UTF-8.
TEST(Utf8Caller, AvatarNumbersStayBytes) {
    HeadlessMachine m;
    runDoorProgram(m, [&] {
        callerLink().callerUtf8 = true;
        initDoor(1, 38400, "Ann", "", 3600, EmulationMode::Avatar, 25);
        fakeChannel().sent.clear();
        sendBytes("\x16\x01\x8F\xDB\x19\xB0\x85\x16\x08\x81\x82\x16");
        sendBytes("\x01");
        sendBytes("\x9E\xDB");
        EXPECT_EQ(fakeChannel().sent,
                  "\x16\x01\x8F\xE2\x96\x88\x19\xE2\x96\x91\x85\x16\x08\x81\x82\x16\x01\x9E\xE2\x96\x88");
    });
}

// The caller's UTF-8 keys come in as CP437 keys, a character split across arrivals too; a
// character with no CP437 form, and a stray byte, are dropped.
TEST(Utf8Caller, KeysComeInAsCp437) {
    HeadlessMachine m;
    runDoorProgram(m, [&] {
        openUtf8Door();
        fakeChannel().type("\xC3\xA9x\xE2\x82\xAC\xC3" "A\xE2\x96");
        fakeChannel().type("\x88\x1b[A", 500);
        std::string keys;
        for (int i = 0; i < 7; ++i) keys += char(getKey());
        EXPECT_EQ(keys, "\x82xA\xDB\x1b[A");
    });
}
