// The machine's one paint policy: before a wait or long work, what is not shown yet is
// painted once, and a wait with nothing new paints nothing.
#include <gtest/gtest.h>

#include "HeadlessMachine.h"

using namespace platform;

TEST(PaintPolicy, WaitsAndLongWorkShowWhatIsPendingOnce) {
    struct Case {
        const char* what;
        std::function<void(HeadlessMachine&)> change;
        int paints;
    };
    const Case cases[] = {
        {"nothing new", [](HeadlessMachine&) {}, 0},
        {"text", [](HeadlessMachine& m) { m.screen().write("Writting BIG ... "); }, 1},
        {"the cursor moved", [](HeadlessMachine& m) { m.screen().gotoXY(5, 5); }, 1},
        {"the cursor hidden", [](HeadlessMachine& m) { m.screen().cursorVisible = false; }, 1},
        {"a cell put directly", [](HeadlessMachine& m) { m.screen().putCell(80, 25, 'S', 0x1F); }, 1},
    };
    const std::pair<const char*, std::function<void(HeadlessMachine&)>> moments[] = {
        {"long work", [](HeadlessMachine&) { beforeLongWork(); }},
        {"a delay", [](HeadlessMachine& m) { m.delay(10); }},
        {"a wait for input", [](HeadlessMachine& m) { m.waitForInput(10); }},
    };
    for (const auto& [moment, reach] : moments) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(moment) + ": " + c.what);
            HeadlessMachine m;
            m.screen().write("ready");
            m.delay(0);  // everything shown
            c.change(m);
            int before = m.presents();
            reach(m);
            reach(m);  // the second finds nothing new
            EXPECT_EQ(m.presents() - before, c.paints);
        }
    }
}

// The first output after a quiet spell is shown at once; more within the frame waits for
// the next frame or the next wait.
TEST(PaintPolicy, OutputIsShownOnAFrameClockWhileItFlows) {
    HeadlessMachine m;
    m.advance(1000);
    m.screen().write("a");
    EXPECT_EQ(m.frames(), 1);
    m.advance(10);
    m.screen().write("b");
    EXPECT_EQ(m.frames(), 1);
    m.advance(Machine::FrameMs);
    m.screen().write("c");
    EXPECT_EQ(m.frames(), 2);
}
