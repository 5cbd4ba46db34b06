// The console on real art: each sample's dump (scrolled rows, glyphs, attributes, cursor)
// against its stored golden. KIT_UPDATE_GOLDENS=1 writes the goldens instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "RealArt.h"

TEST(ArtGoldens, ConsoleDumpsMatchTheirGoldens) {
    auto names = realart::sampleNames();
    ASSERT_FALSE(names.empty()) << "no goldens in " << realart::goldenDir();
    bool update = std::getenv("KIT_UPDATE_GOLDENS") != nullptr;
    int compared = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string art, golden;
        if (!realart::readFile(realart::artPath(name), art)) continue;
        realart::Rendered r(art);
        if (update) {
            std::ofstream(realart::goldenPath(name), std::ios::binary) << r.dump();
            continue;
        }
        ASSERT_TRUE(realart::readFile(realart::goldenPath(name), golden));
        EXPECT_EQ(r.dump(), golden) << "left: the console now; right: " << realart::goldenPath(name);
        ++compared;
    }
    if (compared == 0 && !update) GTEST_SKIP() << "no shared art in " << realart::artPath("");
}
