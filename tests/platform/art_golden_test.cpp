// anstype's picture of real art: each sample's dump (scrolled rows, glyphs, attributes,
// cursor) against its stored golden. KIT_UPDATE_GOLDENS=1 writes the goldens instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "RealArt.h"

TEST(ArtGoldens, DumpsMatchTheirGoldens) {
    bool update = std::getenv("KIT_UPDATE_GOLDENS") != nullptr;
    int compared = 0;
    // Both golden folders must hold goldens, in an update run too; an empty one fails the test.
    for (const std::string& dir : {realart::goldenDir(), realart::todayGoldenDir()}) {
        auto names = realart::sampleNames(dir);
        ASSERT_FALSE(names.empty()) << "no goldens in " << dir;
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            std::string art, golden;
            // A golden whose art is not on this machine is passed over, so compared counts real
            // comparisons only.
            if (!realart::readFile(realart::artPath(name), art)) continue;
            realart::Rendered r(art);
            std::string path = realart::goldenPath(name, dir);
            if (update) {
                std::ofstream(path, std::ios::binary) << r.dump();
                continue;
            }
            ASSERT_TRUE(realart::readFile(path, golden));
            EXPECT_EQ(r.dump(), golden) << "left: anstype's picture now; right: " << path;
            ++compared;
        }
    }
    // Without this, a run in which each sample was passed over would look like a pass. An update
    // run compares nothing by design and is exempt.
    if (compared == 0 && !update) GTEST_SKIP() << "no shared art in " << realart::artPath("");
}
