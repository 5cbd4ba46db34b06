#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessMachine.h"
#include "Pace.h"

using namespace platform;

namespace {

// When each piece the pace handed on came, on the test's clock.
struct Piece {
    uint64_t at;
    std::string bytes;
};

struct Metered {
    std::vector<Piece> pieces;
    std::string bytes() const {
        std::string all;
        for (const Piece& p : pieces) all += p.bytes;
        return all;
    }
};

// A pace whose wait is the machine's: a scripted key ends it.
Metered meter(HeadlessMachine& m, int rate, const std::string& text, const std::function<void(Metered&)>& onPiece = {}) {
    Metered run;
    Pace pace(rate, [&](int ms) {
        if (!m.waitForInput(ms)) return false;
        m.readKey();
        return true;
    });
    pace.meter(text, [&](std::string_view bytes) {
        run.pieces.push_back({m.millis(), std::string(bytes)});
        if (onPiece) onPiece(run);
    });
    return run;
}

std::string text(size_t n) {
    std::string t;
    for (size_t i = 0; i < n; ++i) t += char('A' + i % 26);
    return t;
}

}  // namespace

TEST(Pace, TakesTheUsualRatesOnly) {
    int rate = 0;
    for (const char* good : {"300", "2400", "14400", "38400", "115200"}) {
        SCOPED_TRACE(good);
        EXPECT_TRUE(parsePaceRate(good, rate));
        EXPECT_EQ(std::to_string(rate), good);
    }
    for (const char* bad : {"", "0", "2401", "-2400", "+2400", "2400x", " 2400", "9999999999999999999999", "230400"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parsePaceRate(bad, rate));
    }
    EXPECT_EQ(paceRatesText().substr(0, 11), "300, 600, 1");
    EXPECT_EQ(paceRatesText().substr(paceRatesText().size() - 8), ", 115200");
}

// Ten bits a byte, each byte at its moment from the first: no drift over a long text. At a
// fast rate the bytes of one step go together, none before its moment nor a step after it.
TEST(Pace, EachByteAtItsMoment) {
    struct Case {
        int rate;
        size_t bytes;
        uint64_t lastAt;  // ms after the first byte
        size_t largestPiece;
    };
    const Case cases[] = {
        {300, 90, 2966, 1},       // 30 a second: 33 or 34 ms apart
        {2400, 2400, 9995, 1},    // 240 a second, 4 or 5 ms apart
        {9600, 960, 1000, 4},     // 0.96 a millisecond, a step's worth together
        {38400, 3840, 1000, 16},  // 3.84 a millisecond
        {115200, 11520, 1000, 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        HeadlessMachine m;
        m.advance(12345);
        Metered run = meter(m, c.rate, text(c.bytes));
        EXPECT_EQ(run.bytes(), text(c.bytes));
        uint64_t start = run.pieces.front().at;
        EXPECT_EQ(run.pieces.back().at - start, c.lastAt);
        size_t sent = 0, largest = 0;
        for (size_t i = 0; i < run.pieces.size(); ++i) {
            const Piece& p = run.pieces[i];
            uint64_t at = p.at - start;
            uint64_t firstMoment = sent * 10000 / uint64_t(c.rate);
            uint64_t lastMoment = (sent + p.bytes.size() - 1) * 10000 / uint64_t(c.rate);
            EXPECT_LE(lastMoment, at) << "none before its moment";
            EXPECT_LT(at - firstMoment, Pace::StepMs) << "none a step late";
            if (i > 0) {
                EXPECT_GE(at - (run.pieces[i - 1].at - start), std::min<uint64_t>(Pace::StepMs, 10000 / c.rate));
            }
            sent += p.bytes.size();
            largest = std::max(largest, p.bytes.size());
        }
        EXPECT_EQ(largest, c.largestPiece);
    }
}

// A machine that stalls (busy, or the job stopped) makes up at most a frame's worth of
// bytes at once, then paces on from there.
TEST(Pace, AStallIsNotMadeUpInABurst) {
    HeadlessMachine m;
    Metered run = meter(m, 2400, text(200), [&](Metered& r) {
        if (r.pieces.size() == 50) m.advance(2000);
    });
    EXPECT_EQ(run.bytes(), text(200));
    ASSERT_GT(run.pieces.size(), 52u);
    // The frame after the stall: 33 ms of bytes at 240 a second, give or take the edges.
    EXPECT_GE(run.pieces[50].bytes.size(), 7u);
    EXPECT_LE(run.pieces[50].bytes.size(), 9u);
    for (size_t i = 51; i < run.pieces.size(); ++i) {
        EXPECT_EQ(run.pieces[i].bytes.size(), 1u) << i;
        EXPECT_LE(run.pieces[i].at - run.pieces[i - 1].at, 5u) << i;
    }
    // The stall less the frame made up, and the text's own time.
    EXPECT_NEAR(double(run.pieces.back().at - run.pieces.front().at), 2000 - 33 + 199 * 1000 / 240.0, 5);
}

// A key ends the pace: the rest follows at once, whole and in order, and the key is taken.
TEST(Pace, AKeyShowsTheRestAtOnce) {
    HeadlessMachine m;
    m.pause(500);
    m.type("k");
    Metered run = meter(m, 2400, text(1000));
    EXPECT_EQ(run.bytes(), text(1000));
    ASSERT_GE(run.pieces.size(), 2u);
    EXPECT_EQ(run.pieces.back().bytes, text(1000).substr(1000 - run.pieces.back().bytes.size()));
    EXPECT_EQ(run.pieces.back().at, 500u);
    EXPECT_NEAR(double(run.pieces.back().bytes.size()), 1000 - 120, 1);  // 120 went in the first 500 ms
    EXPECT_EQ(m.keysLeft(), 0u);
}

TEST(Pace, NoRateMeansAtOnce) {
    HeadlessMachine m;
    Metered run = meter(m, 0, text(5000));
    ASSERT_EQ(run.pieces.size(), 1u);
    EXPECT_EQ(run.pieces[0].bytes, text(5000));
    EXPECT_EQ(m.millis(), 0u);
}
