/*
 * Holds the ways of measuring art to one table of expected answers: whole in memory, fed in
 * pieces, read from a descriptor, and asked only whether the line ends are Unix ones. The text
 * ends at the first Ctrl-Z or at the trailing record, and a CR counts only before that end. The
 * last tests cover a descriptor that cannot seek and what the console shows of art with a record.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include "AnsiConsole.h"
#include "ArtText.h"
#include "RowText.h"
#include "SauceFixture.h"
#include "ScratchDir.h"
#include "Screen.h"

using namespace platform;

// A record with a CR in its title and comments, and none before it.
std::string bareTrailer(std::vector<std::string> comments = {}) {
    saucefixture::Fields f;
    f.title = "two\r\nlines";
    f.comments = std::move(comments);
    // Drops the Ctrl-Z that leads the trailer, so the record itself is the only sign of where the
    // text ends. The CR in the title would turn converted to false if the measure ran on into the
    // record.
    return saucefixture::trailer(f).substr(1);
}

TEST(ArtText, TextEndsAtTheFirstCtrlZOrTheTrailerAndHasUnixLineEndsWithoutACr) {
    const std::string big(70000, 'x');  // past one read of the file
    struct Case {
        const char* name;
        std::string bytes;
        uint64_t length;
        bool converted;
    };
    // Lengths count raw bytes up to the end mark, without the mark: "a\nb\x1a\r\n" gives 3. Text
    // with no CR counts as converted even when it is empty. The literal "a\x1a" "b\x1a" is split
    // because \x1ab would be read as a single escape.
    const Case cases[] = {
        {"DOS line ends", "a\r\nb\r\n", 6, false},
        {"Unix line ends", "a\nb\n", 4, true},
        {"a lone CR is DOS art", "a\rb\n", 4, false},
        {"a CR after the Ctrl-Z does not count", "a\nb\x1a\r\n", 3, true},
        {"the first Ctrl-Z ends it", "a\x1a" "b\x1a", 1, true},
        {"empty", "", 0, true},
        {"a CR far into the file", big + "\r\n", 70002, false},
        {"a Ctrl-Z far into the file", big + "\n\x1a\r\n", 70001, true},
        {"a record with no Ctrl-Z before it", "a\nb\n" + bareTrailer(), 4, true},
        {"its comments with no Ctrl-Z before them", "a\r\nb" + bareTrailer({"one\r"}), 4, false},
        {"a record after a long text", big + "\n" + bareTrailer(), 70001, true},
        {"a Ctrl-Z before the record", "a\n\x1a" + bareTrailer(), 2, true},
        {"only a record", bareTrailer(), 0, true},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArtText t = measureArtText(c.bytes);
        EXPECT_EQ(t.length, c.length);
        EXPECT_EQ(t.converted, c.converted);

        // Piece by piece, as a pack's entry comes.
        for (size_t piece : {size_t(1), size_t(100), size_t(40000)}) {
            // Pieces of one byte split the record at each possible place, while 40000 cuts the
            // long texts once in the middle. The empty case never calls feed, so a fresh measure
            // must already answer 0 and true.
            ArtTextMeasure measure;
            for (size_t at = 0; at < c.bytes.size(); at += piece) measure.feed(std::string_view(c.bytes).substr(at, piece));
            EXPECT_EQ(measure.text().length, c.length) << "in pieces of " << piece;
            EXPECT_EQ(measure.text().converted, c.converted) << "in pieces of " << piece;
        }

        // From a file, from where it stands, which it goes back to.
        ScratchDir::write("A.ANS", "\r\n" + c.bytes);
        // The file starts with an extra CR LF that the seek to 2 steps over. Measuring from the
        // start of the file instead would add 2 to the length and find a CR.
        int fd = ::open("A.ANS", O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::lseek(fd, 2, SEEK_SET), 2);
        ArtText f;
        EXPECT_TRUE(measureArtText(fd, f));
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 2);
        ::close(fd);
        EXPECT_EQ(f.length, c.length);
        EXPECT_EQ(f.converted, c.converted);

        // Only the question, which stops at the first CR or Ctrl-Z.
        fd = ::open("A.ANS", O_RDONLY);
        ASSERT_EQ(::lseek(fd, 2, SEEK_SET), 2);
        // Starts as the wrong answer, so a call that returns true without setting it is caught.
        bool converted = !c.converted;
        EXPECT_TRUE(isConvertedArt(fd, converted));
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 2);
        ::close(fd);
        EXPECT_EQ(converted, c.converted);
    }
}

TEST(ArtText, AFileThatCannotBeReadSaysSo) {
    // The write end stays open and nothing is written, so a read would wait forever: both calls
    // must fail on the seek before they read.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ArtText t;
    EXPECT_FALSE(measureArtText(fds[0], t));  // a pipe cannot go back
    EXPECT_EQ(errno, ESPIPE);
    bool converted = false;
    EXPECT_FALSE(isConvertedArt(fds[0], converted));
    EXPECT_EQ(errno, ESPIPE);
    ::close(fds[0]);
    ::close(fds[1]);
}

// Typed through the console, art ends where its record begins: no byte of it shows.
TEST(ArtText, TypingStopsAtTheRecord) {
    ScratchDir dir;
    ScratchDir::write("JAH.ANS", "\x1b[1;33mMENU\r\n" + bareTrailer({"a note"}));
    int fd = ::open("JAH.ANS", O_RDONLY);
    ASSERT_GE(fd, 0);
    Screen screen;
    AnsiConsole console(screen);
    EXPECT_TRUE(typeArtFile(fd, console));
    ::close(fd);
    // The first six characters are row 1, its newline and the newline of an empty row 2.
    EXPECT_EQ(platform::dumpText(screen).substr(0, 6), "MENU\n\n");
    // Searching from index 5, just past "MENU\n", finds any character of the record or its comment
    // on a later row.
    EXPECT_EQ(platform::dumpText(screen).find_first_not_of('\n', 5), std::string::npos) << platform::dumpText(screen);
    EXPECT_EQ(screen.cursorY(), 2);
}
