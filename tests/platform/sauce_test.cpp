/*
 * Checks the SAUCE reader against trailers built from known fields, first in memory, then through
 * file descriptors and DOS names, and last on real art where that is installed. trailer() lays
 * Fields out as a Ctrl-Z, a block of 5 + 64n bytes when there are n comments, and the 128-byte
 * record, and findSauce has to take the same bytes apart again. What it answers as bytes must
 * equal the built trailer, and offset is where that trailer starts, Ctrl-Z included.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "KitPaths.h"
#include "Sauce.h"
#include "SauceFixture.h"
#include "ScratchDir.h"

using namespace platform;
using saucefixture::Fields;
using saucefixture::trailer;

TEST(Sauce, ReadsEveryFieldOfTheRecordAndItsComments) {
    Fields f;
    f.title = "Splash";
    // The length is given because a string made from the literal alone would end at the first NUL;
    // the reader has to drop both NULs.
    f.author = std::string("burps\0\0", 7);  // some writers pad with NULs
    f.group = "fuel";
    // One more than the 8 bytes of text before the trailer, so the answer must be the stored
    // number, not one worked out from the offset.
    f.fileSize = 9;
    f.width = 44;
    f.lines = 255;
    f.flags = 0x01 | 0x04 | 0x10;  // iCE, 9-pixel letters, square pixels
    f.font = "IBM VGA";
    f.comments = {"first line", "\x82t\x82 drawn"};
    std::string file = "ART\r\nART" + trailer(f);
    auto s = findSauce(file);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title, "Splash");
    EXPECT_EQ(s->author, "burps");
    EXPECT_EQ(s->group, "fuel");
    EXPECT_EQ(s->date, "19960412");
    EXPECT_EQ(s->fileSize, 9u);
    EXPECT_EQ(s->dataType, 1);
    EXPECT_EQ(s->fileType, 1);
    EXPECT_EQ(s->tInfo[0], 44);
    EXPECT_EQ(s->tInfo[1], 255);
    EXPECT_EQ(s->fontName, "IBM VGA");
    EXPECT_EQ(s->comments, (std::vector<std::string>{"first line", "\x82t\x82 drawn"}));
    EXPECT_TRUE(s->iceColours());
    EXPECT_EQ(s->letterSpacing(), Sauce::LetterSpacing::NinePixels);
    EXPECT_EQ(s->aspect(), Sauce::Aspect::Square);
    EXPECT_EQ(s->offset, 8u);
    EXPECT_EQ(s->bytes, file.substr(8));
}

// The record is the file's last 128 bytes when they begin with "SAUCE00", whatever stands
// before it; its comments only where the count puts their block; a Ctrl-Z right before
// the trailer is part of it.
TEST(Sauce, TheRecordEndsTheFileWithOrWithoutACtrlZOrItsComments) {
    Fields two;
    two.comments = {"a", "b"};
    const std::string good = trailer(two);
    const std::string noComments = trailer(Fields{});
    const std::string record = noComments.substr(1);
    std::string countsTwoHasOne = good;
    // Bytes 0 to 5 are the Ctrl-Z and the block's five-byte tag, so this cuts out the first
    // comment. The record still counts two and asks for 5 + 128 = 133 bytes before it, where the
    // case below has only 73.
    countsTwoHasOne.erase(6, 64);  // a comment line short: the block starts a line late
    std::string countsOne = record;
    // Byte 104 of the record is the comment count. The 69 x's in the case below are 5 + 64,
    // exactly the room of one comment, so only the missing tag shows that no block stands there.
    countsOne[104] = 1;
    std::string version = record;
    version[6] = '1';
    struct Case {
        const char* name;
        std::string file;
        std::string trailer;  // what it finds; "" for none
        std::size_t comments;
    };
    const Case cases[] = {
        {"with comments", "art" + good, good, 2},
        {"without comments", "art" + noComments, noComments, 0},
        {"the trailer alone", noComments, noComments, 0},
        {"the record alone", record, record, 0},
        {"no Ctrl-Z before the record", "art" + record, record, 0},
        {"no Ctrl-Z before the comments", "art" + good.substr(1), good.substr(1), 2},
        {"a comment line missing: the record without comments", "art" + countsTwoHasOne, countsTwoHasOne.substr(countsTwoHasOne.size() - 128), 0},
        {"counts a block that is not there", "art\x1a" + std::string(69, 'x') + countsOne, countsOne, 0},
        {"counts a block that is not there, Ctrl-Z before the record", "art\x1a" + countsOne, "\x1a" + countsOne, 0},
        {"counts more comments than the file holds", countsOne, countsOne, 0},
        {"another version", "art" + version, "", 0},
        {"a byte after the record", "art" + noComments + "\n", "", 0},
        {"a record cut short", "art" + noComments.substr(0, 100), "", 0},
        {"no record", "art\r\n\x1a", "", 0},
        {"empty", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is where the given bytes begin in the file and is added to the
        // offset: "art" before a trailer gives 10 + 3 = 13.
        auto s = findSauce(c.file, 10);
        ASSERT_EQ(s.has_value(), !c.trailer.empty());
        if (!s) continue;
        EXPECT_EQ(s->bytes, c.trailer);
        EXPECT_EQ(s->offset, 10 + c.file.size() - c.trailer.size());
        EXPECT_EQ(s->comments.size(), c.comments);
        EXPECT_EQ(s->title, "Title");
    }
}

// Bit 0 of the flags means iCE colours for types 1/1, 1/0 and 5/80 and is ignored for 1/5, 1/3 and
// 0/0. Having a line count is a separate question: 1/5 has one without iCE, 5/80 the reverse.
TEST(Sauce, FlagsAreReadOnlyWhereTheyMeanSomething) {
    struct Case {
        uint8_t dataType, fileType, flags;
        bool ice, lineCount;
    };
    const Case cases[] = {
        {1, 1, 1, true, true},    // ANSI
        {1, 0, 1, true, true},    // ASCII
        {1, 1, 2, false, true},   // 8-pixel letters only
        {1, 5, 1, false, true},   // AVATAR: lines, but no blink bit to read
        {1, 3, 1, false, false},  // RIP: pixels
        {0, 0, 1, false, false},  // no type given
        {5, 80, 1, true, false},  // binary text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dataType) + "/" + std::to_string(c.fileType));
        Fields f;
        f.dataType = c.dataType, f.fileType = c.fileType, f.flags = c.flags;
        auto s = findSauce(trailer(f));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->iceColours(), c.ice);
        EXPECT_EQ(s->hasLineCount(), c.lineCount);
    }
}

TEST(Sauce, UpdatedChangesOnlyTheFileSizeAndTheLineCount) {
    Fields f;
    f.comments = {"kept"};
    f.fileSize = 1000;
    f.lines = 50;
    auto s = findSauce("x" + trailer(f), 0);
    ASSERT_TRUE(s);
    Fields want = f;
    // Too large for 16 bits: a size written as two bytes would come back as 70000 - 65536 = 4464.
    want.fileSize = 70000;
    want.lines = 12;
    EXPECT_EQ(s->updated(70000, 12), trailer(want));

    f.dataType = 0;  // no line count to bring up to date
    s = findSauce(trailer(f));
    ASSERT_TRUE(s);
    // The copy keeps 50 lines, so the 12 passed below must leave no trace.
    want = f;
    want.fileSize = 3;
    EXPECT_EQ(s->updated(3, 12), trailer(want));
}

TEST(Sauce, ReadFromAFileLeavesItsPositionAlone) {
    ScratchDir dir;
    Fields f;
    f.comments = {"one", "two", "three"};
    // Longer than any trailer with a one-byte comment count, at most 1 + 5 + 255 * 64 + 128 =
    // 16454 bytes, so the offset must count from the file's start even if only its tail is read.
    std::string text(40000, 'x');
    ScratchDir::write("A.ANS", text + trailer(f));
    ScratchDir::write("PLAIN.ANS", text);
    int fd = ::open("A.ANS", O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);
    auto s = readSauce(fd);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 5);
    ::close(fd);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->offset, text.size());
    EXPECT_EQ(s->bytes, trailer(f));
    EXPECT_EQ(s->comments.size(), 3u);

    fd = ::open("PLAIN.ANS", O_RDONLY);
    EXPECT_FALSE(readSauce(fd));
    ::close(fd);
}

TEST(Sauce, ReadUnderADosName) {
    ScratchDir dir;
    Fields f;
    ScratchDir::write("Art.ans", "x" + trailer(f));
    ScratchDir::write("PLAIN.ANS", "x");
    std::optional<Sauce> s;
    ASSERT_TRUE(readSauceOf("ART.ANS", s));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->bytes, trailer(f));
    // s still holds the record of ART.ANS here. The true answer says the file could be read; the
    // empty s says that an earlier result does not survive the call.
    EXPECT_TRUE(readSauceOf("plain.ans", s));
    EXPECT_FALSE(s);
    errno = 0;
    EXPECT_FALSE(readSauceOf("NONE.ANS", s));
    EXPECT_EQ(errno, ENOENT);
}

TEST(Sauce, RealArt) {
    std::filesystem::path art = std::filesystem::path(kitpaths::shared()) / "art";
    if (!std::filesystem::is_directory(art)) GTEST_SKIP() << "no shared art";
    auto read = [&](const char* name) {
        int fd = ::open((art / name).c_str(), O_RDONLY);
        // EXPECT and not ASSERT, which returns without a value and so does not compile in a lambda
        // that has to return one.
        EXPECT_GE(fd, 0) << name;
        auto s = readSauce(fd);
        ::close(fd);
        return s;
    };
    auto eagle = read("zO-flyingEagleTutorial.ANS");
    ASSERT_TRUE(eagle);
    EXPECT_EQ(eagle->title, "flying eagle tutorial");
    EXPECT_EQ(eagle->author, "enzo");
    EXPECT_EQ(eagle->group, "blocktronics");
    EXPECT_EQ(eagle->comments.size(), 3u);
    EXPECT_FALSE(eagle->iceColours());
    auto numpad = read("numpad_mappings.ans");
    ASSERT_TRUE(numpad);
    EXPECT_TRUE(numpad->iceColours());
    EXPECT_EQ(numpad->tInfo[1], 24);
    // Its comment block follows the text with no Ctrl-Z between.
    auto masked = read("alpha-king-moebius-masked.ans");
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->author, "alpha king");
    EXPECT_EQ(masked->comments.size(), 1u);
    EXPECT_EQ(masked->offset, 3944u);  // the text before it
    EXPECT_FALSE(read("LO-LES4.ANS"));
}
