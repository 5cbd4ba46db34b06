/*
 * Packs scratch files with addToArchive and judges the result from outside, with Python's zipfile
 * and unzip, so a mistake shared by the archiver's own writing and reading cannot hide. Names go
 * through archivePathFor and findFiles first, in DOS spelling, and come out as real paths relative
 * to the current folder, which is the scratch folder while a ScratchDir is alive. The later tests
 * cover updating an archive in place and failing without leaving a trace.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "Archiver.h"
#include "DosFiles.h"
#include "dos_rows.h"
#include "ScratchDir.h"

using namespace platform;

namespace {

// Every entry of the archive as read by Python's zipfile: "name=hex of bytes" lines.
std::string readerView(const std::string& archive) {
    // testzip checks the CRC of the entries; if one is bad the assert ends the script before it
    // prints, so the caller's comparison fails on missing text. The path goes to the shell
    // unquoted and must hold no blanks.
    return runShell("python3 -c 'import sys,zipfile\n"
                 "z=zipfile.ZipFile(sys.argv[1])\n"
                 "assert z.testzip() is None\n"
                 "for i in z.infolist(): print(i.filename+\"=\"+z.read(i).hex())' " + archive)
        .text;
}

// Each entry compared by Python's zipfile with the file of that name in dir.
std::string readerComparison(const std::string& archive, const std::string& dir) {
    // The entry's name is joined to dir exactly as stored, so an entry saved with a folder part or
    // in another letter case would not open its file.
    return runShell("python3 -c 'import sys,zipfile,os\n"
                 "z=zipfile.ZipFile(sys.argv[1])\n"
                 "for i in z.infolist():\n"
                 "  same=z.read(i)==open(os.path.join(sys.argv[2],i.filename),\"rb\").read()\n"
                 "  print(i.filename, \"same\" if same else \"differs\")' " + archive + " " + dir)
        .text;
}

std::string hexOf(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Unsigned matters: a signed 0x80 would shift to a negative index. 'A' is 0x41, giving
    // digits[4] and digits[1], "41".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string allBytes() {
    std::string s;
    // The counter is an int because a char could never reach 256.
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

}  // namespace

TEST(Archiver, ArchiveNames) {
    ScratchDir dir;
    ScratchDir::write("old.zip", "x");
    std::filesystem::create_directory("Sub");
    struct Case {
        const char* dos;
        const char* path;
    };
    // Names without an extension get .ZIP, while app.arc keeps its own. Existing names match
    // without regard to case, so OLD finds old.zip and SUB becomes Sub, but a new name such as x
    // stays as typed. Input that names no file gives an empty path.
    const Case cases[] = {
        {"APP", "APP.ZIP"},         {"app.arc", "app.arc"},     {"..\\APP", "../APP.ZIP"},
        {"OLD", "old.zip"},         {"SUB\\x", "Sub/x.ZIP"},    {"", ""},
        {"..\\", ""},               {"SUB\\", ""},              {"..", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dos);
        EXPECT_EQ(archivePathFor(c.dos), c.path);
    }
}

TEST(Archiver, NewArchiveHoldsEveryFileByteForByte) {
    ScratchDir dir;
    std::filesystem::create_directory("work");
    ScratchDir::write("work/VELDrA.APP", "NAME    :Jo Doe\r\n");
    ScratchDir::write("work/ALL.BIN", allBytes());
    ScratchDir::write("work/EMPTY", "");
    std::string big;
    // Unsigned arithmetic is needed: the last product, 299999 * 7919 = 2375692081, is past a
    // signed 32-bit int but still below 2^32.
    for (unsigned i = 0; i < 300000; ++i) big += static_cast<char>((i * 7919u) >> 3);
    ScratchDir::write("work/BIG.ANS", big);

    // WORK finds the folder work, and *.* takes EMPTY too although it has no dot.
    auto r = addToArchive(archivePathFor("APP"), findFiles("WORK\\*.*"));
    ASSERT_TRUE(r.ok) << r.complaint;
    EXPECT_EQ(runShell("unzip -tq APP.ZIP").status, 0);
    EXPECT_EQ(readerComparison("APP.ZIP", "work"), "ALL.BIN same\nBIG.ANS same\nEMPTY same\nVELDrA.APP same\n");
}

TEST(Archiver, ExistingArchiveIsUpdated) {
    ScratchDir dir;
    ScratchDir::write("A", "first");
    ScratchDir::write("B", "kept");
    ASSERT_TRUE(addToArchive("X.ZIP", findFiles("*.*")).ok);
    ScratchDir::write("A", "second");
    ScratchDir::write("C", "new");
    // With its file gone, B's bytes can only come from the old archive.
    std::filesystem::remove("B");
    auto r = addToArchive("X.ZIP", findFiles("*.*"));  // X.ZIP itself is among them
    ASSERT_TRUE(r.ok) << r.complaint;
    EXPECT_EQ(r.added, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(readerView("X.ZIP"), "A=" + hexOf("second") + "\nB=" + hexOf("kept") + "\nC=" + hexOf("new") + "\n");
}

TEST(Archiver, FailureLeavesNoFileAndNoChange) {
    ScratchDir dir;
    ScratchDir::write("A", "a");
    std::filesystem::create_directory("D");
    // A directory handed over as a file fails only when the archive is written.
    std::vector<FoundFile> bad = {{"A", "A"}, {"D", "D"}};

    // A is readable and comes first, so the failure at D arrives with an entry already accepted.
    auto r = addToArchive("NEW.ZIP", bad);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.complaint.empty());
    // The full listing also catches a temporary file left behind.
    EXPECT_EQ(ScratchDir::list(), "A D/");

    ASSERT_TRUE(addToArchive("OLD.ZIP", findFiles("A")).ok);
    std::string before = ScratchDir::read("OLD.ZIP");
    EXPECT_FALSE(addToArchive("OLD.ZIP", bad).ok);
    EXPECT_EQ(ScratchDir::read("OLD.ZIP"), before);
    EXPECT_EQ(ScratchDir::list(), "A D/ OLD.ZIP");

    ScratchDir::write("NOTZIP.ZIP", "this is art, not an archive");
    r = addToArchive("NOTZIP.ZIP", findFiles("A"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(ScratchDir::read("NOTZIP.ZIP"), "this is art, not an archive");

    // An empty file list is a failure, not an empty archive.
    r = addToArchive("NONE.ZIP", findFiles("*.XYZ"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.complaint, "Nothing to do!");
    EXPECT_FALSE(ScratchDir::exists("NONE.ZIP"));
}
