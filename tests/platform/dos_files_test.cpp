/*
 * Pins down how DOS-style names, wildcards and failures are carried over to a case-sensitive host
 * file system, and how the host-side helpers rename files and make temporary ones. The tests that
 * touch files declare a ScratchDir first, because the relative names after it refer to that
 * directory. Most tests build a small set of files and compare results with a table or an exact
 * string, so spelling and order count as much as success. Failures are checked through errno or a
 * returned errno value.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "DosFiles.h"
#include "ErrorReport.h"
#include "ScratchDir.h"
#include "TempFiles.h"

using namespace platform;

TEST(DosFiles, NamesResolveExactlyElseWithoutRegardToCase) {
    ScratchDir dir;
    std::filesystem::create_directories("Art/Sub");
    ScratchDir::write("Art/Sub/Logo.ans", "x");
    ScratchDir::write("both", "1");
    // Needs a case-sensitive file system, or this write would replace "both". "Both" equals
    // neither name, and BOTH is picked because 'B' (66) sorts before 'b' (98).
    ScratchDir::write("BOTH", "2");
    ScratchDir::write("caf\u00e9.ANS", "3");
    // A lone 0x82 byte is not valid UTF-8, though CP437 reads it as an e with an acute accent. The
    // last case shows that the name as typed must be tried before any conversion, or this file
    // could not be reached.
    ScratchDir::write("raw\x82", "4");
    struct Case {
        const char* dos;
        const char* host;
    };
    const Case cases[] = {
        {"ART\\SUB\\LOGO.ANS", "Art/Sub/Logo.ans"},
        {"art/sub/logo.ANS", "Art/Sub/Logo.ans"},
        {"C:ART\\Sub\\logo.ans", "Art/Sub/Logo.ans"},
        {"both", "both"},                     // the exact name wins
        {"Both", "BOTH"},                     // else the first in name order
        {"ART\\NEW.ANS", "Art/NEW.ANS"},      // a missing last part stays as typed
        {"NOPE\\X", "NOPE/X"},
        {"..\\", "../"},
        {"ART\\..\\BOTH", "Art/../BOTH"},
        {"caf\x82.ans", "caf\u00e9.ANS"},       // CP437 typed, the UTF-8 name found
        {"caf\u00e9.ans", "caf\u00e9.ANS"},     // UTF-8 (a host command line) as it is
        {"Ren\x82" "e.ZIP", "Ren\u00e9e.ZIP"},    // and a new name made in UTF-8
        {"raw\x82", "raw\x82"},                 // a host name that is not UTF-8 is still found
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dos);
        EXPECT_EQ(resolveDosName(c.dos), c.host);
    }
    // The host's absolute prefix must come through unchanged while the part after the backslash is
    // still matched, so SUB becomes Sub.
    std::string abs = (dir.root / "Art").string();
    EXPECT_EQ(resolveDosName(abs + "\\SUB"), abs + "/Sub");
}

TEST(DosFiles, WildcardsMatchAsDosDid) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "README", true},     {"*.*", "a.b.c", true},      {"*", "x.ans", true},
        {"*.ANS", "logo.ans", true}, {"*.ANS", "logo.asc", false}, {"*.ANS", "ans", false},
        {"*.ANS", "a.b.ANS", true},  {"L*.A?S", "logo.ans", true}, {"LOGO.AN?", "logo.an", true},
        {"?.ANS", "ab.ans", false},  {"LOGO", "logo", true},       {"LOGO", "logo.ans", false},
        {"*.", "logo", true},        {"*.", "logo.a", false},      {"L*O.*", "LXXO.Z", true},
        {"A*B.ANS", "AXY.ANS", true}, {"A*B.ANS", "BXY.ANS", false}, {"LOG??.ANS", "LOG.ANS", true},
        {"LO?O.ANS", "LO.ANS", false}, {"*a*a*a*a*a*a*a*a*a*a*a*b", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(matchesDosPattern(c.pattern, c.name), c.match);
    }
}

TEST(DosFiles, FindFilesListsRegularVisibleFilesInNameOrder) {
    ScratchDir dir;
    for (const char* n : {"b.ans", "A.ANS", "c.txt", ".hidden.ans", "C.ans"}) ScratchDir::write(n, "x");
    std::filesystem::create_directory("dir.ans");
    // The target is a regular file, so only being a link keeps this one out of the first listing.
    // In the second, the target's name fails the pattern.
    ASSERT_EQ(symlink("/etc/passwd", "link.ans"), 0);
    mkfifo("pipe.ans", 0600);
    std::string names;
    // Name order is by byte value, so C.ans comes before b.ans.
    for (const auto& f : findFiles("*.ANS")) names += f.name + "=" + f.path + " ";
    EXPECT_EQ(names, "A.ANS=A.ANS C.ans=C.ans b.ans=b.ans ");

    // Asked to, a link is found when it leads, maybe through another, to a file found.
    ASSERT_EQ(symlink("A.ANS", "to-a.ans"), 0);
    ASSERT_EQ(symlink("to-a.ans", "to-to-a.ans"), 0);
    // Each target fails for its own reason: c.txt misses the pattern, dir.ans is a directory,
    // pipe.ans is a FIFO, gone.ans does not exist and .hidden.ans is hidden. The links' own names
    // all match *.ANS, so only the check on the target can reject them.
    for (const char* other : {"c.txt", "dir.ans", "pipe.ans", "gone.ans", ".hidden.ans"})
        ASSERT_EQ(symlink(other, (std::string("to-") + other + ".ans").c_str()), 0);
    names.clear();
    for (const auto& f : findFiles("*.ANS", Links::ToMatches)) names += f.name + "=" + f.path + " ";
    EXPECT_EQ(names, "A.ANS=A.ANS C.ans=C.ans b.ans=b.ans to-a.ans=to-a.ans to-to-a.ans=to-to-a.ans ");
    EXPECT_EQ(findFiles("*.ANS").size(), 3u) << "links left out unless asked for";

    std::filesystem::create_directory("Sub");
    ScratchDir::write("Sub/x.ans", "x");
    // The path comes back with the directory's host spelling, ready to open, and a missing
    // directory gives an empty list instead of an error.
    auto sub = findFiles("SUB\\*.*");
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0].path, "Sub/x.ans");
    EXPECT_TRUE(findFiles("NOSUCH\\*.*").empty());
}

TEST(DosFiles, OpenReportsDosReasons) {
    ScratchDir dir;
    ScratchDir::write("Here.ans", "x");
    std::filesystem::create_directory("Sub");
    mkfifo("pipe", 0600);
    struct Case {
        const char* name;
        const char* text;  // "" when the open succeeds
    };
    // A plain open would set ENOENT for NOSUCH\X.ANS, which reads "File not found", so a missing
    // directory has to be told apart from a missing file. A plain read-only open of a directory
    // succeeds on POSIX, so SUB must be refused explicitly.
    const Case cases[] = {
        {"HERE.ANS", ""},
        {"missing.ans", "File not found"},
        {"NOSUCH\\X.ANS", "Path not found"},
        {"HERE.ANS\\X", "Path not found"},
        {"a|b", "Bad file name"},
        {"*.ANS", "Bad file name"},
        {"SUB", "Path/File access error"},
        {"PIPE", "Permission denied"},  // and no wait for a writer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = openDos(c.name, O_RDONLY);
        if (*c.text == 0) {
            EXPECT_GE(fd, 0);
            if (fd >= 0) close(fd);
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(dosErrorText(errno), c.text);
        }
    }
}

TEST(DosFiles, HostFileHelpers) {
    ScratchDir dir;
    std::filesystem::create_directories("Sub");
    ScratchDir::write("A", "first");
    ScratchDir::write("B", "second");
    ASSERT_EQ(link("A", "A.HARD"), 0);
    ASSERT_EQ(symlink("A", "A.LINK"), 0);
    ASSERT_EQ(symlink("NOWHERE", "DANGLING"), 0);

    EXPECT_TRUE(exists("A"));
    EXPECT_TRUE(exists("Sub"));
    EXPECT_TRUE(exists("DANGLING"));  // the link itself stands there
    EXPECT_FALSE(exists("C"));

    // Identity decides, not spelling or content, and links are followed. Two equal names of a
    // missing file are not the same file, since there is nothing to compare.
    EXPECT_TRUE(sameFile("A", "A.HARD"));
    EXPECT_TRUE(sameFile("A.LINK", "A"));
    EXPECT_TRUE(sameFile("Sub/../A", "A"));
    EXPECT_FALSE(sameFile("A", "B"));
    EXPECT_FALSE(sameFile("C", "C"));

    // Never replaces: both files keep their bytes.
    EXPECT_EQ(renameNoReplace("A", "B"), EEXIST);
    EXPECT_EQ(ScratchDir::read("A"), "first");
    EXPECT_EQ(ScratchDir::read("B"), "second");
    // The result is 0 or the errno value itself, so callers compare it directly and need not read
    // errno.
    EXPECT_EQ(renameNoReplace("A", "Sub/C"), 0);
    EXPECT_FALSE(exists("A"));
    EXPECT_EQ(ScratchDir::read("Sub/C"), "first");
    EXPECT_EQ(renameNoReplace("MISSING", "D"), ENOENT);
}

TEST(DosFiles, TemporaryFileBesideItsTarget) {
    ScratchDir dir;
    std::filesystem::create_directories("Sub");
    // With this mask an ordinary new file gets 0666 & ~027 = 0640. The temporary file must get the
    // same mode, not the 0600 that mkstemp gives, because it may later take the target's place.
    mode_t old = umask(027);
    std::string temp;
    int fd = createTempBeside("Sub/OUT.ANS", temp);
    // Restored before the first assertion, which could leave the test early and pass the mask on
    // to later tests.
    umask(old);
    ASSERT_GE(fd, 0);
    // Finding the text at position 0 makes this a prefix test. The leading dot also keeps the
    // unfinished file out of findFiles listings.
    EXPECT_EQ(temp.rfind("Sub/.OUT.ANS.", 0), 0u) << temp;
    struct stat st{};
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_size, 0);
    close(fd);
    EXPECT_EQ(ScratchDir::list("Sub"), lastPartOf(temp));

    std::string here;
    int fd2 = createTempBeside("OUT.ANS", here);
    ASSERT_GE(fd2, 0);
    close(fd2);
    EXPECT_EQ(here.find('/'), std::string::npos) << here;
    EXPECT_EQ(createTempBeside("Missing/OUT.ANS", temp), -1);
    EXPECT_EQ(errno, ENOENT);
}

// A noted one is among the files an ending signal removes; one never made is not noted.
TEST(DosFiles, NotedTemporaryFileGoesAtAnEndingSignal) {
    ScratchDir dir;
    std::string temp;
    int slot = -1;
    int fd = createNotedTempBeside("OUT.ANS", temp, slot);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_GE(slot, 0);
    removeTempFiles();  // what the ending signals' handler does
    EXPECT_EQ(ScratchDir::list("."), "");
    // The slot still holds the value from the successful call, so the -1 below proves that a
    // failed call resets it.
    EXPECT_EQ(createNotedTempBeside("Missing/OUT.ANS", temp, slot), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(slot, -1);
}
