// The trimmer run headless from its entry to its end: the bytes of the result and of the
// backup, the files left after each refusal or failure, and the screen of one run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ArtText.h"
#include "ErrorReport.h"
#include "FileChores.h"
#include "FileSizeLimit.h"
#include "HeadlessMachine.h"
#include "KitPaths.h"
#include "RowText.h"
#include "SauceFixture.h"
#include "ScratchDir.h"
#include "Zaptail.h"

namespace {

// Twelve bytes: an escape that resets the colours, one that moves the cursor 255 columns left, and
// CR LF. The expected results below end their text with it, before any Ctrl-Z or SAUCE trailer,
// and the size sums count its 12 bytes.
const std::string RT = "\x1b[0m\x1b[255D\r\n";

// Lines of art (never empty: colours and blocks), numbered from first.
std::string art(int count, int first = 1) {
    // The colour digit is i % 8, so the rows run through the codes 30 to 37 and each row differs
    // by its number. A one-digit row is 17 bytes with its CR LF and a two-digit row 18, which
    // matters where a test sets a limit in bytes. Passing first lets two blocks count on: art(5)
    // followed by art(10, 6) gives rows 1 to 15.
    std::string s;
    for (int i = first; i < first + count; ++i) s += "\x1b[1;3" + std::to_string(i % 8) + "m\xdb\xdb art " + std::to_string(i) + "\r\n";
    return s;
}
std::string empty(int count) {
    // These lines hold no blank and no escape. Lines that look empty but hold bytes are spelled
    // out in the cases that need them.
    std::string s;
    for (int i = 0; i < count; ++i) s += "\r\n";
    return s;
}
// The same lines with Unix line ends, as version control leaves them.
std::string unix(std::string s) {
    // Takes its text by value, so the caller's copy keeps its CR LF. The search starts over after
    // each erase and ends because each turn removes one CR. A CR with no LF after it would stay,
    // and then the text would not count as converted.
    for (size_t at; (at = s.find("\r\n")) != std::string::npos;) s.erase(at, 1);
    return s;
}
// A SAUCE trailer giving the text's size and its number of lines.
std::string sauce(size_t size, uint16_t lines, std::vector<std::string> comments = {}) {
    // The trailer comes back whole: Ctrl-Z, the comment block if there are comments, then the
    // record. With lines given as 22 and size as that of the trimmed text, the result is what a
    // correct run should have written, so the cases can compare bytes.
    saucefixture::Fields f;
    f.fileSize = static_cast<uint32_t>(size);
    f.lines = lines;
    f.comments = std::move(comments);
    return saucefixture::trailer(f);
}
// The same record alone, as some drawing programs leave it: no Ctrl-Z, no comment block.
std::string bareRecord(size_t size, uint16_t lines, std::vector<std::string> comments = {}) {
    // A comment block is a 5-byte mark and 64 bytes for each comment, so two notes make 133 bytes,
    // and 134 go with the Ctrl-Z. The size has to be taken here, before the next line moves the
    // comments away.
    const size_t block = comments.empty() ? 0 : 5 + 64 * comments.size();
    return sauce(size, lines, std::move(comments)).substr(1 + block);
}

// What is left of a run once its machine is gone: plain copies, so a test can look at them after
// trim has returned.
struct Outcome {
    int code;
    std::string screen;
    std::string attributes;
    int64_t waitedMs;
    size_t keysLeft;
};

// Runs the program's real entry on a machine of its own, so no screen, clock or key carries over
// from one run to the next. What does carry over is the current folder, which is why the tests
// make a ScratchDir first and can run twice in it.
Outcome trim(const std::vector<std::string>& args, std::string_view keys = {}) {
    platform::HeadlessMachine m;
    m.inputIsRedirected = true;  // a fatal report then ends without waiting for a key
    // The keys wait before the program starts, so a pause finds them at once. With the default of
    // no keys each pause runs its full time on the machine's clock.
    m.type(keys);
    int code = m.run([&] { return zaptail::zaptailMain(args); });
    return {code, platform::dumpText(m.screen()), platform::dumpAttributes(m.screen()), static_cast<int64_t>(m.millis()), m.keysLeft()};
}

// Every name in the directory with what it holds: a file's bytes, or its kind.
std::map<std::string, std::string> files() {
    // The kinds are written with the same marks that RefusesWhatWouldLoseTheFile uses to set up
    // its folder. A hard link has no mark: it reads as a file with the same bytes.
    std::map<std::string, std::string> out;
    // Looks at the top level alone. A file inside a subfolder doesn't show up here and has to be
    // checked by its own path.
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        std::string name = e.path().filename().string();
        // symlink_status looks at the link itself. With status a link would pass for the file it
        // points to, and a run that replaced the link by a file could go unseen. The kind is also
        // settled before any read, since opening a FIFO to read it waits for a writer.
        auto st = e.symlink_status().type();
        if (st == std::filesystem::file_type::symlink)
            out[name] = "<link " + std::filesystem::read_symlink(e.path()).string() + ">";
        else if (st == std::filesystem::file_type::directory)
            out[name] = "<dir>";
        else if (st == std::filesystem::file_type::fifo)
            out[name] = "<fifo>";
        else
            out[name] = ScratchDir::read(name);
    }
    return out;
}

using Files = std::map<std::string, std::string>;

// Each case runs twice: first from before to after, then on the result, which must come out the
// same. The folder must hold the result and the backup and nothing else.
TEST(Zaptail, TrimsAsManyLinesAsTheFileHasEmptyLinesAndKeepsTheFileAsBackup) {
    // Over 70,000 bytes with an LF and a clear-screen sequence inside. The case using it has CRs,
    // so the LF doesn't end the line, and the escapes must be copied and not acted on.
    const std::string longLine = std::string(300, 'x') + "\x1b[1;44;33m" + std::string(70000, '\xb1') + "\n\x1b[2J";
    // A CR that ends the first buffer read, its LF starting the second.
    const std::string acrossReads = std::string(256 * 1024 - 1, 'y') + "\r\n";
    // The five empty lines of the first case show the rule: 25 lines, four of them empty before
    // the last, so four go and 21 stay, which is 20 rows of art and one empty line. With two empty
    // lines one goes, and the same 21 stay.
    const std::string trimmed = art(20) + empty(1) + RT;  // what the first rows come to
    const std::vector<std::string> notes = {"for the release", "thanks to everyone"};
    // The cut takes as many lines from the end as there are empty ones before the last, but never
    // one that shows something. In art(5) + empty(5) + art(10, 6) + empty(2) there are 22 lines
    // and six such empty ones; cutting six would leave 16 and lose four rows of art, so the cut
    // stops at 20. A new case needs an after that is itself a fixed point, because the second run
    // is held to it too.
    struct Case {
        const char* name;
        // In the trailer cases the line count in the old record decides what becomes of it. For 25
        // lines of text, 25 turns into 22 (21 kept and the reset line), and 26, which counts the
        // row the cursor ends on, turns into 23. A count of 50 fits neither and stays, while the
        // size is still brought up to date.
        std::string before;
        // The whole file, trailer included. In the case that ends in a Ctrl-Z, 114 bytes of text,
        // 2 of line end and 12 of reset line make 128, the length of a SAUCE record, and they
        // begin with SAUCE00. Without the Ctrl-Z the next reader would take the whole art for a
        // record.
        std::string after;
    } cases[] = {
        {"art, empty lines, line end", art(20) + empty(5), trimmed},
        {"art, empty lines, last art line without line end: it stays", art(20) + empty(5) + "LAST",
         art(20) + empty(5) + "LAST\r\n" + RT},
        {"art and two empty lines", art(20) + empty(2), trimmed},
        {"an empty line inside the art costs one more", art(9) + empty(1) + art(10, 11) + empty(3), art(9) + empty(1) + art(10, 11) + RT},
        {"a result run again is unchanged", trimmed, trimmed},
        {"a count that reaches into the art stops after its last line",
         art(5) + empty(5) + art(10, 6) + empty(2), art(5) + empty(5) + art(10, 6) + RT},
        {"a last art line with its line end stays", art(3) + empty(1) + art(1, 4), art(3) + empty(1) + art(1, 4) + RT},
        {"a last art line without one stays and gets one", art(3) + empty(1) + "LAST", art(3) + empty(1) + "LAST\r\n" + RT},
        {"a last line of colours only without a line end goes", art(3) + empty(2) + "\x1b[0m", art(3) + empty(1) + RT},
        {"a result's reset line is no art", art(3) + RT, art(3) + RT},
        {"a result's reset line after empty lines", art(3) + empty(3) + RT, art(3) + empty(1) + RT},
        // KeepCount would keep two empty lines here, and a second run would cut one.
        {"colours and blanks show nothing", art(2) + empty(4) + "\x1b[40m \t\x1b[0m\r\n" + empty(1), art(2) + empty(1) + RT},
        {"a letter among escapes shows", art(2) + empty(4) + "\x1b[40m \x1b[5Cx\x1b[0m\r\n" + empty(1),
         art(2) + empty(4) + "\x1b[40m \x1b[5Cx\x1b[0m\r\n" + RT},
        {"an ESC without [ shows what follows", art(2) + empty(4) + "\x1b" "A\r\n" + empty(1), art(2) + empty(4) + "\x1b" "A\r\n" + RT},
        {"converted art: each LF ends a line, written with CR LF", unix(art(20) + empty(5)), trimmed},
        {"converted art whose count reaches into it", unix(art(5) + empty(5) + art(10, 6) + empty(2)),
         art(5) + empty(5) + art(10, 6) + RT},
        {"a CR anywhere keeps the LFs in the lines", "A\nB\nC\r\n\r\n\r\n", "A\nB\nC\r\n\r\n" + RT},
        {"a SAUCE trailer follows the reset line, size and lines brought up to date",
         art(20) + empty(5) + sauce(0, 25), trimmed + sauce(trimmed.size(), 22)},
        {"a trailer with comments, lines counted to the cursor's last row",
         art(20) + empty(5) + sauce(1234, 26, notes), trimmed + sauce(trimmed.size(), 23, notes)},
        {"a trailer's line count of the picture stays", art(20) + empty(5) + sauce(0, 50), trimmed + sauce(trimmed.size(), 50)},
        {"a trimmed file with its trailer run again is unchanged", trimmed + sauce(trimmed.size(), 22), trimmed + sauce(trimmed.size(), 22)},
        {"converted art with a trailer", unix(art(20) + empty(5)) + sauce(0, 25), trimmed + sauce(trimmed.size(), 22)},
        {"what lies between the first Ctrl-Z and the trailer goes", art(20) + empty(5) + "\x1anotes" + sauce(0, 25),
         trimmed + sauce(trimmed.size(), 22)},
        {"a result whose end would read as a record gets a Ctrl-Z", "SAUCE00" + std::string(107, 'x'),
         "SAUCE00" + std::string(107, 'x') + "\r\n" + RT + "\x1a"},
        {"a record of another version counts as none", art(3) + empty(2) + "\x1a" + bareRecord(0, 5).replace(5, 2, "01"),
         art(3) + empty(1) + RT},
        {"a record with no Ctrl-Z before it", art(20) + empty(5) + bareRecord(0, 25), trimmed + bareRecord(trimmed.size(), 22)},
        {"converted art with such a record", unix(art(20) + empty(5)) + bareRecord(0, 25), trimmed + bareRecord(trimmed.size(), 22)},
        {"comments with no Ctrl-Z before them", art(20) + empty(5) + sauce(0, 25, notes).substr(1),
         trimmed + sauce(trimmed.size(), 22, notes).substr(1)},
        {"a count of comments with no block keeps the record alone", art(3) + empty(2) + sauce(0, 5, notes).erase(1, 5),
         art(3) + empty(1) + RT + bareRecord(art(3).size() + 2 + RT.size(), 5, notes)},
        {"a CR alone ends a line and gets its LF", "A\rB\r\n\r\n\r\n", "A\r\nB\r\n\r\n" + RT},
        {"an LF alone is part of the line", "A\nB\r\n\r\n\r\n", "A\nB\r\n\r\n" + RT},
        {"nothing after Ctrl-Z is in any pass", art(3) + empty(2) + "\x1aSAUCE00 notes\r\n\r\n\r\n\r\n", art(3) + empty(1) + RT},
        {"blanks and tabs make an empty line, copied as they are", "A\r\n \t \r\nB\r\n\r\n\r\n", "A\r\n \t \r\nB\r\n" + RT},
        {"long lines full of escapes copied whole", longLine + "\r\n" + longLine + "\r\n\r\n\r\n", longLine + "\r\n" + longLine + "\r\n\r\n" + RT},
        {"line end split between two reads", acrossReads + empty(3), acrossReads + empty(1) + RT},
        {"an empty file", "", RT},
        {"a file that starts with Ctrl-Z", "\x1a" + art(3) + empty(3), RT},
        {"no empty line: nothing cut, the last line kept", art(3), art(3) + RT},
        {"no empty line, last line without line end", art(3) + "LAST", art(3) + "LAST\r\n" + RT},
        {"the only empty line is the last", art(3) + empty(1), art(3) + empty(1) + RT},
        {"a CR right before Ctrl-Z", "A\r\x1a\n\r\n", "A\r\n" + RT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        ScratchDir::write("KOOL.ANS", c.before);
        Outcome r = trim({"KOOL.ANS"});
        EXPECT_EQ(r.code, 0);
        Files f = files();
        // The number of names is checked before the lookups by name, because operator[] on a map
        // adds an empty entry for a name that isn't there.
        EXPECT_EQ(f.size(), 2u) << ScratchDir::list();  // no TEMPFILE.DAT left
        EXPECT_EQ(f["KOOL.ANS"], c.after) << "result of " << f["KOOL.ANS"].size() << " bytes";
        EXPECT_EQ(f["BACKUP.ANS"], c.before);

        // A second run on the result changes nothing, byte for byte.
        std::filesystem::remove("BACKUP.ANS");
        // The first run's backup has to be out of the folder by now: a run that finds a BACKUP.ANS
        // stops with "File already exists" and trims nothing.
        EXPECT_EQ(trim({"KOOL.ANS"}).code, 0);
        EXPECT_EQ(ScratchDir::read("KOOL.ANS"), c.after) << "after a second run";
    }
}

// The count shown is the number of empty lines before the file's last line, whatever
// the run keeps.
TEST(Zaptail, TheCountShownIsTheEmptyLinesBeforeTheLastLine) {
    // The last line is left out of the count even when it is empty. In the first case one empty
    // line inside the art and two of the three at the end make 3. In a result run again the reset
    // line is the last line, so the one empty line before it counts.
    struct Case {
        const char* name;
        std::string file;
        const char* count;
    } cases[] = {
        {"an empty line inside the art and three at the end", art(2) + empty(1) + art(2, 3) + empty(3), "\n 3\n"},
        {"a result run again", art(3) + empty(1) + RT, "\n 1\n"},
        {"a result without an empty line", art(3) + RT, "\n 0\n"},
        {"a last line that stays", art(2) + empty(3) + "LAST", "\n 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        ScratchDir::write("KOOL.ANS", c.file);
        Outcome r = trim({"KOOL.ANS"});
        // The count is searched for together with the messages before and after it. That way the
        // number must stand alone on its row, and a 3 in the art or a 13 can't pass for it.
        EXPECT_NE(r.screen.find(std::string("Editing ANSi") + c.count + "Now look"), std::string::npos) << r.screen;
    }
}

// The file has five lines, two of them empty before the last. Cutting two would lose B, so one
// goes: the count on the screen says 2 although four lines are kept.
TEST(Zaptail, ScreenOfOneRun) {
    ScratchDir dir;
    // The count reaches into the art: it shows, the cut stops after B.
    ScratchDir::write("KOOL.ANS", "\x1b[1;31mA\r\n\r\n\r\nB\r\n\r\n");
    Outcome r = trim({"KOOL.ANS"});
    // The first run of six line ends marks where the text stops and the blank rest of the screen
    // begins. The art in this test must therefore never have five blank rows together, or the
    // comparison would be cut short.
    EXPECT_EQ(r.screen.substr(0, r.screen.find("\n\n\n\n\n\n")),
              "This is your current ANSi:\n"
              "A\n\n\nB\n\n"
              "Editing ANSi\n"
              " 2\n"  // trailing blanks are trimmed; the attributes show all three cells
              "Now look at the finished release.\n"
              "A\n\n\nB\n\n\n"
              "ZAPTAiL, the ANSi trimmer of VELDRA\n"
              "Ink Ghost            - SysOp    : The Lantern BBS\n"
              "                     - President: Halftone Union\n"
              "                     - Artist   : VELDRA:");
    // Each row of the dump begins with its number, such as "r1 ", and the loop drops everything up
    // to the first blank. attr[0] is therefore the screen's first row, and the indexes below count
    // from 0.
    std::istringstream rows(r.attributes);
    std::vector<std::string> attr;
    for (std::string row; std::getline(rows, row);) attr.push_back(row.substr(row.find(' ') + 1));
    EXPECT_EQ(attr[0], "0-25:09 26-79:07");         // the program's messages in light blue
    // Bold and red from the file's own escape give light red, 0C, on the one cell of the A. The
    // rest of the row keeps the normal 07, so the colour doesn't run on past the line.
    EXPECT_EQ(attr[1], "0-0:0C 1-79:07");           // the art in its own colours
    EXPECT_EQ(attr[6], "0-11:09 12-79:07");
    EXPECT_EQ(attr[7], "0-2:09 3-79:07");           // the count
    // Three cells for a one-digit count: a blank, the digit and a blank. The text dump drops the
    // last one, so only the attributes prove it was written.
    EXPECT_EQ(attr[8], "0-32:09 33-79:07");
    EXPECT_EQ(attr[15], "0-34:04 35-79:07");        // the maker's line in red
    // The three credit rows share their first columns and differ in the last coloured run, whose
    // end follows the length of the text: 15 characters from column 34 end at 48, 14 at 47 and 7
    // at 40.
    EXPECT_EQ(attr[16], "0-20:0F 21-22:07 23-33:01 34-48:09 49-79:07");
    EXPECT_EQ(attr[17], "0-20:0F 21-22:07 23-33:01 34-47:09 48-79:07");
    EXPECT_EQ(attr[18], "0-20:0F 21-22:07 23-33:01 34-40:09 41-79:07");
    EXPECT_EQ(r.waitedMs, 2000);  // two pauses of a second each
}

TEST(Zaptail, UsageWithoutAName) {
    // No argument, one of blanks, and an empty one beside a blank one: all three must count as no
    // name, not as a file to look for.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"   "}, {"", " "}}) {
        SCOPED_TRACE(args.size());
        ScratchDir dir;
        Outcome r = trim(args);
        EXPECT_EQ(r.code, platform::UsageExitStatus);
        EXPECT_EQ(r.screen.substr(0, r.screen.find("\n\n")), "You MUST specify a filename!\n ex. ZAPTAIL KOOLFiLE.ANS");
        // 36 characters reach over the first row's 20, with its line end, and 16 of the second, up
        // to its last run. That covers the coloured cells of both messages, 28 and 25 wide.
        EXPECT_EQ(r.attributes.substr(0, 36), "r1 0-27:09 28-79:07\nr2 0-24:09 25-79");
        // Neither a work file nor a backup may appear, and the zero wait below shows that the run
        // ends before its first pause.
        EXPECT_EQ(ScratchDir::list(), "");
        EXPECT_EQ(r.waitedMs, 0);
    }
}

TEST(Zaptail, AKeyEndsBothPausesAndStaysForWhoeverReadsNext) {
    ScratchDir dir;
    ScratchDir::write("KOOL.ANS", art(2) + empty(2));
    // One key is enough for both pauses because a pause looks for a key without taking it. If the
    // first pause took it, the second would last its second and keysLeft would be 0.
    Outcome r = trim({"KOOL.ANS"}, "x");
    EXPECT_EQ(r.waitedMs, 0);
    EXPECT_EQ(r.keysLeft, 1u);
    EXPECT_EQ(ScratchDir::read("KOOL.ANS"), art(2) + empty(1) + RT);
}

TEST(Zaptail, TheResultKeepsTheFilesPermissions) {
    // Private, read-only and group-writable. The bytes of the result are written to a new file
    // that then takes the old name, so the permissions don't come along by themselves. With 0444
    // the run must also manage without opening the original for writing.
    for (auto perms : {std::filesystem::perms(0600), std::filesystem::perms(0444), std::filesystem::perms(0664)}) {
        SCOPED_TRACE(static_cast<int>(perms));
        ScratchDir dir;
        ScratchDir::write("KOOL.ANS", art(2) + empty(2));
        std::filesystem::permissions("KOOL.ANS", perms);
        trim({"KOOL.ANS"});
        EXPECT_EQ(ScratchDir::read("KOOL.ANS"), art(2) + empty(1) + RT);
        EXPECT_EQ(std::filesystem::status("KOOL.ANS").permissions(), perms);
        EXPECT_EQ(std::filesystem::status("BACKUP.ANS").permissions(), perms);
    }
}

// A name in other letters than the file's: the file keeps its own name, and the commands
// name the file that is there.
TEST(Zaptail, TheFileKeepsItsNameAsItIsOnDisk) {
    // The same letters as typed on disk, all capitals, and a mix. The listing must show
    // koolfile.ans each time, and no second file under the typed spelling.
    for (const char* typed : {"KOOLFILE.ANS", "koolfile.ans", "KoolFile.Ans"}) {
        SCOPED_TRACE(typed);
        ScratchDir dir;
        ScratchDir::write("koolfile.ans", art(2) + empty(2));
        trim({typed});
        EXPECT_EQ(ScratchDir::list(), "BACKUP.ANS koolfile.ans");
        EXPECT_EQ(ScratchDir::read("koolfile.ans"), art(2) + empty(1) + RT);
    }
    // A fresh folder with no file at all: there is no name on disk to go by, so the messages show
    // the name as typed.
    ScratchDir dir;
    Outcome r = trim({"koolfile.ans"});
    EXPECT_NE(r.screen.find("File not found - koolfile.ans\nEditing ANSi\nFile not found in module ZAPTAIL at counting pass"),
              std::string::npos)
        << r.screen;
}

// Each way a run could lose the file: what stops it, the report on the screen and the
// line on stderr, and every file left as it was.
TEST(Zaptail, RefusesWhatWouldLoseTheFile) {
    const std::string kool = art(3) + empty(3);
    // To add a refusal, describe the folder in before. The checks then demand the fatal exit
    // status, the report, the line on stderr and an unchanged folder.
    struct Case {
        const char* name;
        // A value is a file's bytes or a mark: <dir>, <fifo>, <link X> or <hard X>. A file whose
        // real content looked like a mark could not be set up this way.
        Files before;
        std::vector<std::string> args;
        // It must match whole rows of the screen, since the check puts a line end on both sides.
        // It may be the last row of a longer report: some cases leave out the "is in the way" row
        // before it.
        const char* report;  // the fatal report's line
        // Without the leading "zaptail: " and the line end, which the check adds. The comparison
        // is exact, so any further words would fail it.
        const char* said;    // on stderr
    } cases[] = {
        {"a backup already there", {{"KOOL.ANS", kool}, {"BACKUP.ANS", "older"}}, {"KOOL.ANS"},
         "BACKUP.ANS is in the way: move it away, then run ZAPTAIL again.\n"
         "File already exists in module ZAPTAIL at backup", "BACKUP.ANS: File exists"},
        {"a user's TEMPFILE.DAT", {{"KOOL.ANS", kool}, {"TEMPFILE.DAT", "mine"}}, {"KOOL.ANS"},
         "TEMPFILE.DAT is in the way: move it away, then run ZAPTAIL again.\n"
         "File already exists in module ZAPTAIL at counting pass", "TEMPFILE.DAT: File exists"},
        {"a user's tempfile.dat", {{"KOOL.ANS", kool}, {"tempfile.dat", "mine"}}, {"KOOL.ANS"},
         "tempfile.dat is in the way: move it away, then run ZAPTAIL again.\n"
         "File already exists in module ZAPTAIL at counting pass", "tempfile.dat: File exists"},
        {"a TEMPFILE.DAT that is a directory", {{"KOOL.ANS", kool}, {"TEMPFILE.DAT", "<dir>"}}, {"KOOL.ANS"},
         "File already exists in module ZAPTAIL at counting pass", "TEMPFILE.DAT: is a folder, not a file"},
        {"a backup in other letters", {{"KOOL.ANS", kool}, {"backup.ans", "older"}}, {"KOOL.ANS"},
         "File already exists in module ZAPTAIL at backup", "backup.ans: File exists"},
        {"a backup that is a directory", {{"KOOL.ANS", kool}, {"BACKUP.ANS", "<dir>"}}, {"KOOL.ANS"},
         "File already exists in module ZAPTAIL at backup", "BACKUP.ANS: is a folder, not a file"},
        {"the backup itself", {{"BACKUP.ANS", kool}}, {"backup.ans"},
         "File already exists in module ZAPTAIL at backup", "BACKUP.ANS: File exists"},
        {"the working file itself", {{"TEMPFILE.DAT", kool}}, {"TEMPFILE.DAT"},
         "Bad file name in module ZAPTAIL at counting pass", "TEMPFILE.DAT: is the name of the working file"},
        {"the working file in other letters", {{"tempfile.dat", kool}}, {"TempFile.Dat"},
         "Bad file name in module ZAPTAIL at counting pass", "tempfile.dat: is the name of the working file"},
        {"the working file under another name", {{"KOOL.ANS", kool}, {"TEMPFILE.DAT", "<hard KOOL.ANS>"}}, {"KOOL.ANS"},
         "Bad file name in module ZAPTAIL at counting pass", "KOOL.ANS: is the same file as TEMPFILE.DAT"},
        {"another file of the same name in other letters", {{"kool.ans", kool}, {"KOOL.ANS", "other"}}, {"kool.ans"},
         "Bad file name in module ZAPTAIL at counting pass", "kool.ans: another file has this name in other letters"},
        {"a name in another directory", {{"ART", "<dir>"}, {"ART/KOOL.ANS", kool}}, {"ART/KOOL.ANS"},
         "Bad file name in module ZAPTAIL at counting pass", "ART/KOOL.ANS: not the name of a file in this folder"},
        {"a directory", {{"KOOL.ANS", "<dir>"}}, {"KOOL.ANS"},
         "Path/File access error in module ZAPTAIL at counting pass", "KOOL.ANS: is a folder, not a file"},
        {"a FIFO", {{"KOOL.ANS", "<fifo>"}}, {"KOOL.ANS"},
         "Permission denied in module ZAPTAIL at counting pass", "KOOL.ANS: is a FIFO, not a file"},
        {"a symbolic link", {{"REAL.ANS", kool}, {"KOOL.ANS", "<link REAL.ANS>"}}, {"KOOL.ANS"},
         "Path/File access error in module ZAPTAIL at counting pass", "KOOL.ANS: is a symbolic link, not a file"},
        {"a working file that links elsewhere", {{"KOOL.ANS", kool}, {"OTHER", "mine"}, {"TEMPFILE.DAT", "<link OTHER>"}},
         {"KOOL.ANS"}, "File already exists in module ZAPTAIL at counting pass", "TEMPFILE.DAT: is a symbolic link, not a file"},
        {"a missing file", {}, {"KOOL.ANS"}, "File not found in module ZAPTAIL at counting pass",
         "KOOL.ANS: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        // The map goes through the names in order, and the set-up relies on it: ART is made before
        // ART/KOOL.ANS, and KOOL.ANS is there before TEMPFILE.DAT becomes a hard link to it. A
        // symbolic link may come before its target, as KOOL.ANS does before REAL.ANS.
        for (const auto& [name, what] : c.before) {
            // For the links, the target is what lies between the 6 characters of the mark and the
            // closing bracket. "<link REAL.ANS>" has 15 characters, so 8 are taken from position
            // 6: REAL.ANS.
            if (what == "<dir>")
                std::filesystem::create_directory(name);
            else if (what == "<fifo>")
                mkfifo(name.c_str(), 0644);
            else if (what.rfind("<link ", 0) == 0)
                std::filesystem::create_symlink(what.substr(6, what.size() - 7), name);
            else if (what.rfind("<hard ", 0) == 0)
                std::filesystem::create_hard_link(what.substr(6, what.size() - 7), name);
            else
                ScratchDir::write(name, what);
        }
        // Read back from the disk and not taken from the case, because the two differ: a hard link
        // reads as plain bytes, and a file inside ART isn't listed.
        Files before = files();
        Outcome r = trim(c.args);
        EXPECT_EQ(r.code, platform::FatalExitStatus);
        EXPECT_NE(r.screen.find(std::string("\n") + c.report + "\n"), std::string::npos) << r.screen;
        EXPECT_EQ(zaptail::lastWord(), std::string("zaptail: ") + c.said + "\n");
        EXPECT_EQ(files(), before);
        // The folder listing shows ART as <dir> whatever is in it, so the file inside needs a
        // check of its own.
        if (c.before.count("ART")) {
            EXPECT_EQ(ScratchDir::read("ART/KOOL.ANS"), kool);
        }
    }
}

// A name that fits the first rename's command line but not the second's: the run stops
// with the interpreter's report once the file is already the backup, and puts it back.
TEST(Zaptail, ACommandLineTooLongPutsTheFileBack) {
    ScratchDir dir;
    // 108 characters with the ending. The length is chosen to fall between the limits of the two
    // commands, so another length could end the run at a different step or let it finish, and the
    // way back from a made backup would go untested.
    const std::string name = std::string(104, 'K') + ".ANS";
    const std::string kool = art(3) + empty(3);
    ScratchDir::write(name, kool);
    Outcome r = trim({name});
    EXPECT_EQ(r.code, platform::FatalExitStatus);
    EXPECT_NE(r.screen.find("\nIllegal function call in module ZAPTAIL at backup\n"), std::string::npos) << r.screen;
    // The file is the sole entry: the backup has gone back to its old name and the work file is
    // deleted.
    EXPECT_EQ(files(), (Files{{name, kool}}));
    EXPECT_EQ(zaptail::lastWord(), "zaptail: " + name + ": the name is too long for the commands; " + name + " is as it was\n");
}

// A file size limit stands in for a full disk: the run stops with "Disk full" at the
// write that failed, the file as it was is under its own name, nothing else is left, and
// stderr says what failed and where the file is.
TEST(Zaptail, AFullDiskStopsTheRunAndTheFileStaysAsItWas) {
    const std::string kool = art(30) + empty(2);
    // Rows 1 to 9 take 17 bytes each and rows 10 to 30 take 18, which is 531, and the one empty
    // line kept makes 533.
    const size_t onceCut = art(30).size() + 2;  // the first copy: all lines but the last
    struct Case {
        const char* name;
        // The largest size in bytes that a file may grow to. 0 stops the first byte, 100 falls in
        // the sixth row of the first copy (five rows are 85 bytes, six are 102), and 538 lets the
        // first copy through but leaves room for 5 of the reset line's 12 bytes.
        rlim_t limit;
        const char* report;
    } cases[] = {
        {"at the first write", 0, "Disk full in module ZAPTAIL at first copy"},
        {"in the first copy", 100, "Disk full in module ZAPTAIL at first copy"},
        {"in the reset line of the final copy, the backup made", onceCut + 5, "Disk full in module ZAPTAIL at final copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        // The file is 535 bytes, more than two of the limits allow, so it has to be written before
        // a limit is set.
        ScratchDir::write("KOOL.ANS", kool);
        Outcome r;
        {
            // The limit lives in a block of its own so that it ends with the run, before the
            // checks. That is why r is declared outside.
            FileSizeLimit limit(c.limit);
            r = trim({"KOOL.ANS"});
        }
        EXPECT_EQ(r.code, platform::FatalExitStatus);
        EXPECT_NE(r.screen.find(std::string("\n") + c.report + "\n"), std::string::npos) << r.screen;
        EXPECT_EQ(files(), (Files{{"KOOL.ANS", kool}}));
        // The system calls this failure "File too large", where a disk that is really full would
        // give other words. The report on the screen says "Disk full" all the same.
        EXPECT_EQ(zaptail::lastWord(), "zaptail: TEMPFILE.DAT: File too large; KOOL.ANS is as it was\n");
    }
}

}  // namespace

namespace {

// The lines of a file's text as the trimmer reads them, each with whether it shows
// something: a byte other than blanks and tabs once the escape sequences are taken out.
std::vector<std::pair<std::string, bool>> showingLines(std::string_view file) {
    // Leaves out the SAUCE trailer and whatever follows the first Ctrl-Z, so a trailer's bytes are
    // never judged as a line of art.
    const platform::ArtText text = platform::measureArtText(file);
    std::string_view data = file.substr(0, text.length);
    const char end = text.converted ? '\n' : '\r';
    std::vector<std::pair<std::string, bool>> out;
    for (size_t at = 0; at < data.size();) {
        // When no line end is left the line runs to the end of the data. at then becomes one more
        // than the size, which ends the loop.
        size_t e = std::min(data.find(end, at), data.size());
        std::string line(data.substr(at, e - at));
        // Takes out ESC [, any bytes from 0x20 to 0x3F and the closing byte from 0x40 to 0x7E. The
        // closing byte is optional, so a sequence broken off at the end of a line goes too. From
        // "ESC[40m ESC[5Cx ESC[0m" the x is left, and the line shows.
        std::string bare = std::regex_replace(line, std::regex("\x1b\\[[\x20-\x3f]*[\x40-\x7e]?"), "");
        // An ESC still here had no [ after it. It shows nothing itself, but what follows does: ESC
        // A counts as showing because of the A.
        bool shows = bare.find_first_not_of(" \t\x1b") != std::string::npos;
        out.emplace_back(line, shows);
        at = e + 1;
        // A CR takes one LF with it. The line ends are not part of the stored lines, so a file
        // with bare CRs or LFs can be compared with its result, which has CR LF.
        if (end == '\r' && at < data.size() && data[at] == '\n') ++at;
    }
    return out;
}

}  // namespace

// Every file of the shared art: the result loses no line that shows something, and a
// second run on it gives the same bytes.
TEST(Zaptail, RealArtLosesNoShowingLineAndASecondRunChangesNothing) {
    const std::filesystem::path art = std::filesystem::path(kitpaths::shared()) / "art";
    if (!std::filesystem::is_directory(art)) GTEST_SKIP() << "no shared art in " << art;
    int trimmed = 0;
    for (const auto& e : std::filesystem::directory_iterator(art)) {
        std::string ext = e.path().extension().string();
        // These two spellings of the ending are accepted; a file ending in .Ans is passed over.
        if (ext != ".ans" && ext != ".ANS") continue;
        SCOPED_TRACE(e.path().filename().string());
        ScratchDir dir;
        const std::string before = ScratchDir::read(e.path().string());
        // The run works on a copy in the scratch folder, so the shared art is read but never
        // renamed or changed.
        ScratchDir::write("ART.ANS", before);
        ASSERT_EQ(trim({"ART.ANS"}).code, 0);
        const std::string once = ScratchDir::read("ART.ANS");
        EXPECT_EQ(ScratchDir::read("BACKUP.ANS"), before);

        // The result's lines are the file's first ones; every line after them shows nothing.
        auto lines = showingLines(before);
        auto kept = showingLines(once);
        // back and pop_back on an empty vector are undefined, so the test has to stop here if the
        // result has no lines.
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(kept.back().first, "\x1b[0m\x1b[255D");
        // The reset line is the program's own and has no partner in the original, so it goes
        // before the lines are matched by position.
        kept.pop_back();
        // The loop below goes through the original's lines and would not notice extra ones at the
        // end of the result. This check rules them out.
        ASSERT_LE(kept.size(), lines.size());
        // Lines within the result must match byte for byte, and the rest must show nothing. A
        // reset line that already ended the original falls in the rest and passes, since without
        // its escapes it is empty.
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i < kept.size())
                EXPECT_EQ(kept[i].first, lines[i].first) << "line " << i + 1;
            else
                EXPECT_FALSE(lines[i].second) << "line " << i + 1 << " shows and was cut: " << lines[i].first;
        }

        std::filesystem::remove("BACKUP.ANS");
        ASSERT_EQ(trim({"ART.ANS"}).code, 0);
        EXPECT_EQ(ScratchDir::read("ART.ANS"), once) << "a second run changed the result";
        ++trimmed;
    }
    // A folder with no matching file would otherwise pass without a single run.
    if (trimmed == 0) GTEST_SKIP() << "no .ans file in " << art;
}
