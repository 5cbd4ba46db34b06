/*
 * Runs DOS command lines through runCommandLine in a scratch folder and checks both what the
 * screen shows and what is left on disk. The interpreter is given only the line: it draws on the
 * HeadlessMachine alive at that moment and works in the process's current directory, which CD
 * really changes. So a case builds its folders, enters work, creates the machine and only then
 * runs its lines. Later tests cover symbolic links, the drawing done by TYPE, scrolling and real
 * art.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CommandInterpreter.h"
#include "HeadlessMachine.h"
#include "KitPaths.h"
#include "RowText.h"
#include "dos_rows.h"
#include "ScratchDir.h"

using namespace platform;

namespace {

// The bytes are a C string, so an expected content ends at its first NUL and cannot hold one.
struct FileContent {
    const char* path;
    const char* bytes;
};

// One row of the big table. The last two fields have defaults, so a row that needs keys but no
// content check passes {} for contents.
struct CommandCase {
    const char* name;
    std::vector<const char*> lines;     // run in the scratch directory's "work"
    std::string screen;                 // first rows afterwards, '|' between them
    std::string tree;                   // everything in the scratch directory afterwards
    std::vector<FileContent> contents = {};  // files to check, relative to the scratch directory
    const char* keys = "";              // typed at the keyboard
};

// Every case starts from the same directory:
//   ART.ANS  koolfile.ans  .hidden  Sub/inner.txt  Sub/A.ANS  work/A.ANS  work/b.txt  work/Deep/keep
void makeFixture() {
    namespace fs = std::filesystem;
    fs::create_directories("Sub");
    fs::create_directories("work/Deep");
    // The text behind the Ctrl-Z must not appear when typed, yet must survive a COPY, which takes
    // the whole file.
    ScratchDir::write("ART.ANS", "\x1b[1;31mHi\x1a after the end");
    ScratchDir::write("koolfile.ans", "kool\r\n");
    ScratchDir::write(".hidden", "h");
    ScratchDir::write("Sub/inner.txt", "inner");
    // Shares its name with work/A.ANS but not its bytes, so a copy that wrongly replaced the file
    // would show in the content.
    ScratchDir::write("Sub/A.ANS", "other");
    ScratchDir::write("work/A.ANS", "aaa");
    ScratchDir::write("work/b.txt", "bbb");
    ScratchDir::write("work/Deep/keep", "keep");
}

// The tree right after makeFixture, in the form ScratchDir::tree gives: byte order, capitals
// before small letters, a slash after folders. A change to the fixture must be made here and in
// the trees spelled out in the table.
const char* const kFixture =
    ".hidden ART.ANS Sub/ Sub/A.ANS Sub/inner.txt koolfile.ans work/ work/A.ANS work/Deep/ work/Deep/keep work/b.txt";

}  // namespace

TEST(CommandInterpreter, CommandLinesAgainstADirectory) {
    const std::string untouched = kFixture;
    // A bar separates rows, so "|" means two blank rows: the command said nothing. Rows that must
    // not touch the disk compare with untouched. In "ren a.ans a.ans" the first name finds A.ANS
    // without regard to case and the second is taken as typed, so the file ends up as a.ans. DEL
    // *.* removes files only, which is why Deep and its keep remain. PKZIP runs although the
    // fixture has no such program, because the interpreter handles the name itself.
    const CommandCase cases[] = {
        {"type through the console stops at Ctrl-Z", {"type ..\\art.ans"}, "Hi|", untouched},
        {"type of a missing file", {"type NOPE.ANS"}, "File not found - NOPE.ANS", untouched},
        {"type of a directory", {"type Deep"}, "Access denied - Deep", untouched},
        {"type of a device does not wait on it", {"type /dev/stdin"}, "Access denied - /dev/stdin", untouched},
        {"type to NUL shows nothing", {"type A.ANS >NUL"}, "|", untouched},
        {"type with a pipe in the name", {"type A.ANS|DEL *.*"}, "Invalid filename or file not found", untouched},
        {"type takes one name", {"type A.ANS b.txt"}, "Too many parameters - b.txt", untouched},
        {"type without a name", {"TYPE"}, "Required parameter missing", untouched},
        {"ren renames, names without regard to case",
         {"ren ..\\KOOLFILE.ANS BACKUP.ANS"},
         "|",
         ".hidden ART.ANS BACKUP.ANS Sub/ Sub/A.ANS Sub/inner.txt work/ work/A.ANS work/Deep/ work/Deep/keep work/b.txt",
         {{"BACKUP.ANS", "kool\r\n"}}},
        {"ren never replaces a file", {"ren A.ANS B.TXT"}, "Duplicate file name or file not found", untouched,
         {{"work/A.ANS", "aaa"}, {"work/b.txt", "bbb"}}},
        {"ren of a missing file", {"ren NONE.ANS X.ANS"}, "Duplicate file name or file not found", untouched},
        {"ren into another directory", {"ren A.ANS ..\\A.ANS"}, "Invalid parameter", untouched},
        {"ren with a blank in a typed name", {"ren A B.ANS BACKUP.ANS"}, "Too many parameters - BACKUP.ANS", untouched},
        {"ren may change letter case", {"ren a.ans a.ans"}, "|",
         ".hidden ART.ANS Sub/ Sub/A.ANS Sub/inner.txt koolfile.ans work/ work/Deep/ work/Deep/keep work/a.ans work/b.txt"},
        {"del one file", {"del A.ANS"}, "|",
         ".hidden ART.ANS Sub/ Sub/A.ANS Sub/inner.txt koolfile.ans work/ work/Deep/ work/Deep/keep work/b.txt"},
        {"del of a missing file", {"del NONE"}, "File not found", untouched},
        {"del of a directory", {"del Deep"}, "Access denied", untouched},
        {"del with a redirection in the name", {"del A.ANS>B"}, "Invalid filename or file not found", untouched},
        {"del with wildcards", {"DEL *.ANS"}, "|",
         ".hidden ART.ANS Sub/ Sub/A.ANS Sub/inner.txt koolfile.ans work/ work/Deep/ work/Deep/keep work/b.txt"},
        {"echo Y into DEL *.* empties the current directory only",
         {"echo Y|DEL *.* >NUL"},
         "|",
         ".hidden ART.ANS Sub/ Sub/A.ANS Sub/inner.txt koolfile.ans work/ work/Deep/ work/Deep/keep"},
        {"DEL *.* asks, and N keeps the files",
         {"DEL *.*"},
         "All files in directory will be deleted!|Are you sure (Y/N)?n|",
         untouched,
         {},
         "n\r"},
        {"DEL *.* asks, and Y deletes", {"DEL *.*"}, "All files in directory will be deleted!|Are you sure (Y/N)?y|",
         ".hidden ART.ANS Sub/ Sub/A.ANS Sub/inner.txt koolfile.ans work/ work/Deep/ work/Deep/keep", {}, "y\r"},
        {"md, cd, cd.. and rd", {"MD TEMP", "CD TEMP", "MD X", "cd..", "RD TEMP\\X", "RD TEMP"}, "|", untouched},
        {"md of an existing name", {"MD deep"}, "Unable to create directory", untouched},
        {"cd to a missing directory", {"CD NOWHERE"}, "Invalid directory", untouched},
        {"rd of a directory that is not empty", {"RD DEEP"}, "Invalid path, not directory,|or directory not empty",
         untouched},
        {"copy into the current directory", {"COPY ..\\ART.ANS"}, "        1 file(s) copied",
         ".hidden ART.ANS Sub/ Sub/A.ANS Sub/inner.txt koolfile.ans work/ work/A.ANS work/ART.ANS work/Deep/ work/Deep/keep work/b.txt",
         {{"work/ART.ANS", "\x1b[1;31mHi\x1a after the end"}}},
        {"copy with wildcards", {"COPY ..\\SUB\\*.*"}, "A.ANS|File exists - A.ANS|inner.txt|        1 file(s) copied",
         ".hidden ART.ANS Sub/ Sub/A.ANS Sub/inner.txt koolfile.ans work/ work/A.ANS work/Deep/ work/Deep/keep work/b.txt work/inner.txt"},
        {"copy of a missing file", {"COPY ..\\NONE"}, "File not found - ..\\NONE|        0 file(s) copied", untouched},
        {"copy onto itself", {"COPY A.ANS"}, "File cannot be copied onto itself|        0 file(s) copied", untouched},
        {"copy never replaces", {"COPY ..\\SUB\\A.ANS"}, "File exists - A.ANS|        0 file(s) copied", untouched,
         {{"work/A.ANS", "aaa"}}},
        {"copy takes no destination", {"COPY A.ANS ..\\Sub\\b.txt"}, "Too many parameters - ..\\Sub\\b.txt", untouched},
        {"copy of a device", {"COPY /dev/zero"}, "File not found - /dev/zero|        0 file(s) copied", untouched},
        {"ANSI.COM is accepted and quiet", {"ANSI.COM >NUL", "ANSI.COM"}, "|", untouched},
        {"echo prints", {"echo hello there", "ECHO"}, "hello there|ECHO is on", untouched},
        {"unknown commands start nothing", {"FORMAT C:", "..\\EVIL.EXE x", "sh -c true"},
         "Bad command or file name|Bad command or file name|Bad command or file name", untouched},
        {"the archiver never takes names outside its directory", {"..\\PKZIP ..\\APP ..\\*.* >NUL"}, "|", untouched},
        {"the archiver packs the current directory", {"..\\PKZIP ..\\APP *.*"},
         "Creating ZIP: APP.ZIP|  Adding: A.ANS|  Adding: b.txt",
         ".hidden APP.ZIP ART.ANS Sub/ Sub/A.ANS Sub/inner.txt koolfile.ans work/ work/A.ANS work/Deep/ work/Deep/keep work/b.txt"},
        {"the archiver with a bad archive name", {"..\\PKZIP ..\\A<B *.*"}, "Invalid zipfile name - ..\\A<B", untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and a new machine per case keep one row's files, keys and screen out of the
        // next.
        ScratchDir dir;
        makeFixture();
        std::filesystem::current_path("work");
        HeadlessMachine m;
        // The keys are queued before the lines run, since nothing can type while a command waits
        // for its answer.
        m.type(c.keys);
        for (const char* line : c.lines) runCommandLine(line);
        EXPECT_EQ(firstRows(m.screen(), rowsIn(c.screen)), c.screen);
        // Keys left over mean a question was never asked. In the echo Y case no keys are queued,
        // so the answer has to come through the pipe.
        EXPECT_EQ(m.keysLeft(), 0u);
        // The expected tree and content paths are relative to the scratch folder, not to work, and
        // a CD among the lines may have moved the current directory.
        std::filesystem::current_path(dir.root);
        EXPECT_EQ(ScratchDir::tree(), c.tree);
        for (const auto& f : c.contents) EXPECT_EQ(ScratchDir::read(f.path), f.bytes) << f.path;
    }
}

// Nor do MD, RD, REN or the archiver: the folder behind the link keeps what it holds.
TEST(CommandInterpreter, NoCommandChangesAFolderThroughALink) {
    // A row runs one line and names what Sub must hold afterwards; Sub is the folder the link in
    // work leads to.
    struct LinkCase {
        const char* line;
        const char* screen;
        const char* sub;  // what Sub holds afterwards
    };
    const char* kept = "A.ANS EMPTY/ inner.txt";
    // The first five lines go through the link and must be refused with Sub unchanged. The last
    // three do the same kinds of work by way of ..\Sub and succeed, which shows that the refusals
    // come from the link and not from the command or the fixture.
    const LinkCase cases[] = {
        {"MD Lnk\\NEW", "Unable to create directory", kept},
        {"MD LNK\\NEW\\", "Unable to create directory", kept},
        {"RD Lnk\\EMPTY", "Invalid path, not directory,|or directory not empty", kept},
        {"REN Lnk\\inner.txt moved.txt", "Duplicate file name or file not found", kept},
        {"PKZIP Lnk\\OUT *.*", "Invalid zipfile name - Lnk\\OUT", kept},
        // Through the real folder each still does its work.
        {"MD ..\\Sub\\NEW\\", "", "A.ANS EMPTY/ NEW/ inner.txt"},
        {"RD ..\\Sub\\EMPTY", "", "A.ANS inner.txt"},
        {"REN ..\\Sub\\inner.txt moved.txt", "", "A.ANS EMPTY/ moved.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScratchDir dir;
        makeFixture();
        // RD needs an empty folder behind the link; on a full one it would be refused anyway and
        // the case would prove nothing.
        std::filesystem::create_directory("Sub/EMPTY");
        // A relative link target is resolved from the folder that holds the link, so ../Sub seen
        // from work is the Sub beside it.
        std::filesystem::create_directory_symlink("../Sub", "work/Lnk");
        std::filesystem::current_path("work");
        HeadlessMachine m;
        runCommandLine(c.line);
        EXPECT_EQ(firstRows(m.screen(), rowsIn(c.screen)), c.screen);
        // Looks at Sub by its real path, since the current directory is still work.
        EXPECT_EQ(ScratchDir::list("../Sub"), c.sub);
        // The link itself must also survive, and nothing may have been created in work instead.
        EXPECT_EQ(ScratchDir::list(), "A.ANS Deep/ Lnk/ b.txt");
    }
}

// DOS had no symbolic links: CD and DEL never go through one into the folder it names.
TEST(CommandInterpreter, CdAndDelNeverFollowALink) {
    struct LinkCase {
        const char* name;
        std::vector<const char*> lines;
        const char* screen;
        const char* workFiles;  // what is left in work afterwards
    };
    // In the first row the refused CD leaves the current directory at work, so the DEL that
    // follows empties work and not Sub. A path that passes through the link is refused even when a
    // final .. would lead back out of it. In the third row only the second DEL's message shows, as
    // the first one's goes to NUL. Deleting the link by its own name removes the link and leaves
    // Sub's files alone.
    const LinkCase cases[] = {
        {"cd into a link", {"CD LNK", "echo Y|DEL *.* >NUL"}, "Invalid directory", "Deep/ Lnk/"},
        {"cd through a link", {"CD ..\\work\\LNK\\..", "CD ..\\work\\Lnk"}, "Invalid directory|Invalid directory",
         "A.ANS Deep/ Lnk/ b.txt"},
        {"del of every file behind a link", {"echo Y|DEL Lnk\\*.* >NUL", "DEL lnk\\*.ANS"}, "File not found|",
         "A.ANS Deep/ Lnk/ b.txt"},
        {"del of one file behind a link", {"DEL Lnk\\inner.txt"}, "File not found", "A.ANS Deep/ Lnk/ b.txt"},
        {"del of the link itself takes the link only", {"DEL Lnk"}, "|", "A.ANS Deep/ b.txt"},
        {"del through a real folder still works", {"DEL ..\\Sub\\inner.txt"}, "|", "A.ANS Deep/ Lnk/ b.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        makeFixture();
        std::filesystem::create_directory_symlink("../Sub", "work/Lnk");
        std::filesystem::current_path("work");
        HeadlessMachine m;
        for (const char* line : c.lines) runCommandLine(line);
        EXPECT_EQ(firstRows(m.screen(), rowsIn(c.screen)), c.screen);
        // Holds for the refused CDs as well as the DELs: no row may move the current directory.
        EXPECT_EQ(std::filesystem::current_path(), dir.root / "work");
        EXPECT_EQ(ScratchDir::list(), c.workFiles);
        std::filesystem::current_path(dir.root);
        // Tied to the row's name in the table above: renaming that row without changing this
        // string makes the test expect inner.txt to be still there.
        bool innerGone = std::string(c.name) == "del through a real folder still works";
        EXPECT_EQ(ScratchDir::list("Sub"), innerGone ? "A.ANS" : "A.ANS inner.txt");
    }
}

TEST(CommandInterpreter, TypeDrawsThroughTheAnsiConsoleAtTheCursor) {
    ScratchDir dir;
    HeadlessMachine m;
    // Bytes 1 to 3 must be drawn as glyphs, not obeyed as controls. The clear-screen sequence
    // behind the Ctrl-Z would wipe the other rows if TYPE played it.
    ScratchDir::write("LOGO.ANS", "\x1b[0;1;44m\x01\x02\x03\r\n\x1b[33mX\x1a\x1b[2J");
    m.screen().write("before ");
    runCommandLine("TYPE logo.ans");
    EXPECT_EQ(firstRows(m.screen(), 3), "before ☺☻♥|X|");
    // "before " fills columns 1 to 7, so the first glyph is at column 8. Blue background gives
    // 0x10, and bold adds 8 to the default foreground 7, making 0x1F.
    EXPECT_EQ(m.screen().cell(8, 1).attr, 0x1F);
    // ANSI colour 3 is 6 in a DOS attribute, where the red and blue bits trade places. Bold and
    // the blue background carry over from the first line, so 0x10 + 8 + 6 = 0x1E.
    EXPECT_EQ(m.screen().cell(1, 2).attr, 0x1E);
    EXPECT_EQ(m.screen().cursorCol(), 2);
    EXPECT_EQ(m.screen().cursorRow(), 2);
}

// Art converted to Unix line ends is shown as drawn, not as a staircase; a CR anywhere
// keeps the DOS reading of a bare LF.
TEST(CommandInterpreter, TypeTakesLineEndsByTheArtRule) {
    // In the first row the only CR lies behind the Ctrl-Z and does not count, so each LF also
    // returns to column 1. In the second the CR comes after the bare LF and still decides for the
    // whole text: cd starts in column 3, below the end of ab.
    struct Case {
        const char* bytes;
        const char* rows;
    } cases[] = {
        {"ab\ncd\n\x1a\r\n", "ab|cd"},
        {"ab\ncd\r\n", "ab|  cd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ScratchDir dir;
        HeadlessMachine m;
        ScratchDir::write("ART.ANS", c.bytes);
        runCommandLine("TYPE ART.ANS");
        EXPECT_EQ(firstRows(m.screen(), 2), c.rows);
    }
}

// The screen keeps what scrolls off for the presenter: a paint for every scroll would
// cost a write per row, which made a long TYPE to a pipe several times slower.
TEST(CommandInterpreter, TallArtKeepsItsScrolledRowsWithoutAPaintEach) {
    ScratchDir dir;
    HeadlessMachine m;
    std::string art;
    for (int i = 1; i <= 40; ++i) art += "line " + std::to_string(i) + "\r\n";
    ScratchDir::write("TALL.ANS", art);
    // Both counters are read beforehand and only their growth is checked, so what the machine
    // painted or scrolled while starting up does not matter.
    int before = m.presents();
    uint64_t scrolls = m.screen().rowsScrolledOff();
    runCommandLine("type TALL.ANS");
    EXPECT_LE(m.presents() - before, 1) << "the paint before the command, and none for its scrolls";
    EXPECT_EQ(platform::rowText(m.screen(), 1), "line 17");
    ASSERT_EQ(m.screen().rowsScrolledOff() - scrolls, 16u);
    for (uint64_t n = 0; n < 16; ++n) {
        // Scrolled rows are addressed by their running number since the start, so this command's
        // rows begin at the count taken before it. The null check must stop the test, as the row
        // is read next.
        const Cell* row = m.screen().scrolledRow(scrolls + n);
        ASSERT_NE(row, nullptr);
        std::string text;
        for (int c = 0; c < 7; ++c) text += char(row[c].ch);
        EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), "line " + std::to_string(n + 1));
    }
}

// Real art carries a SAUCE record behind its Ctrl-Z: TYPE must never show it.
TEST(CommandInterpreter, RealArtStopsAtItsCtrlZ) {
    std::filesystem::path art = std::filesystem::path(kitpaths::shared()) / "art";
    if (!std::filesystem::is_directory(art)) GTEST_SKIP() << "no shared art";
    int checked = 0;
    for (const auto& e : std::filesystem::directory_iterator(art)) {
        if (!e.is_regular_file()) continue;
        std::string bytes = ScratchDir::read(e.path().string());
        size_t sauce = bytes.find("SAUCE00");
        size_t ctrlZ = bytes.find('\x1a');
        // A file without a Ctrl-Z is passed over here too: npos is the largest size_t and so
        // greater than any position of the record.
        if (sauce == std::string::npos || ctrlZ > sauce) continue;  // only art whose record follows a Ctrl-Z
        SCOPED_TRACE(e.path().filename().string());
        // A new screen for each piece, so that text found on it can only come from the art just
        // typed.
        HeadlessMachine m;
        // Calls typeFile directly because the art is named by a host path, not by a DOS command
        // line.
        ASSERT_TRUE(typeFile(e.path().string(), m.console()));
        EXPECT_EQ(platform::dumpText(m.screen()).find("SAUCE00"), std::string::npos);
        ++checked;
    }
    // The folder exists at this point, so finding no suitable art in it is a failure and not a
    // quiet pass.
    EXPECT_GT(checked, 0);
}
