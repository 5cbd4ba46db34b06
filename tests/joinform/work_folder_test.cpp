// The work folder TEMP: the run never touches what it did not make, and writes nothing
// outside the starting folder, whatever is typed or found there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "ErrorReport.h"
#include "HeadlessMachine.h"
#include "Joinform.h"
#include "Machine.h"
#include "RowText.h"
#include "TempFiles.h"
#include "../platform/dos_rows.h"
#include "ScratchDir.h"

using platform::HeadlessMachine;
namespace fs = std::filesystem;

namespace {

const char* const kLogo = "LOGO 1\r\nLOGO 2\r\nLOGO 3\r\nLOGO 4\r\nLOGO 5\r\n";

// Every answer of a run up to the sample and the archive's name.
std::string keysFor(const std::string& include, const std::string& zip) {
    return "y\rJo\rDoe\r\r\r\r\r\r\r\r\rq\r\r\r\r\r" + include + "\r" + zip + "\r";
}

// The screen's first rows once the answers of keysFor are typed and the application is saved.
const std::string kSaved = R"(LOGO 1
LOGO 2
LOGO 3
LOGO 4
LOGO 5
Heres 5 lines where yah get to tell us a little bit about yourself.
Put anything that might give you a better chance of getting into
VELDrA here.
>
>
>
>
>
Saving Information...
)";

// kSaved and the next rows, up to the sample's copy, for a run of keysFor("..\\MYART.ANS", zip).
std::string savedAndCopied(const std::string& zip) {
    return kSaved + "WHERE IS THE ANSi/Gif/Program/MOD YOU WISH TO INCLUDE? ..\\MYART.ANS\n" +
           "WHAT WILL YOU CALL THE APPLICATION ZIP NAME?           " + zip + "\n        1 file(s) copied\n";
}

// The scratch folder holds the starting folder "start" (the logo, a sample, a subfolder
// ART with art of its own) and, beside it, OUTSIDE.TXT: the parent must stay as it was.
struct Layout {
    ScratchDir dir;
    fs::path start;
    Layout() {
        ScratchDir::write("OUTSIDE.TXT", "outside");
        start = dir.root / "start";
        fs::create_directories(start / "ART");
        fs::current_path(start);
        ScratchDir::write("VELDRA.ANS", kLogo);
        ScratchDir::write("MYART.ANS", "my art");
        ScratchDir::write("ART/MINE.ANS", "mine");
    }
    std::string parent() const { return ScratchDir::list(dir.root.string()); }
};

// A machine that does something behind the program's back at its first key read in a
// folder named so.
struct MeddlingMachine : HeadlessMachine {
    std::string when;  // the current folder's name at which to act
    std::function<void()> act;
    uint8_t readKey() override {
        if (act && fs::current_path().filename() == when) std::exchange(act, nullptr)();
        return HeadlessMachine::readKey();
    }
};

int run(HeadlessMachine& m, const std::string& keys) {
    m.type(keys);
    return m.run(joinform::joinformMain);
}

}  // namespace

TEST(JoinformWorkFolder, ATempThatIsThereAlreadyIsNeverUsed) {
    struct TempCase {
        const char* name;
        std::function<void()> make;
    };
    const TempCase cases[] = {
        {"a folder with files of the user's", [] { fs::create_directory("TEMP"); ScratchDir::write("TEMP/KEEP.TXT", "keep"); }},
        {"a folder in another letter case", [] { fs::create_directory("temp"); ScratchDir::write("temp/KEEP.TXT", "keep"); }},
        {"a file", [] { ScratchDir::write("TEMP", "a file named TEMP"); }},
        {"a link to a folder with files", [] { fs::create_directory_symlink("ART", "TEMP"); }},
        {"a link to nowhere", [] { fs::create_symlink("NOWHERE", "Temp"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        c.make();
        std::string before = ScratchDir::tree();
        HeadlessMachine m;
        std::string keys = keysFor("..\\MYART.ANS", "APP");
        EXPECT_EQ(run(m, keys), 1);
        // Said before a question is asked, so no answer is typed in vain.
        EXPECT_EQ(firstRows(m.screen(), 3),
                  "There is a TEMP here already. JOINFORM works in a TEMP of its own and never|"
                  "touches yours: move or rename it, then re-run this Program.|");
        EXPECT_EQ(m.keysLeft(), keys.size());
        EXPECT_EQ(ScratchDir::tree(), before);
        EXPECT_EQ(ScratchDir::read("ART/MINE.ANS"), "mine");
    }
}

TEST(JoinformWorkFolder, ATempMadeWhileTheQuestionsAreAskedIsNotUsedEither) {
    Layout layout;
    MeddlingMachine m;
    m.when = "start";
    m.act = [] {
        fs::create_directory("TEMP");
        ScratchDir::write("TEMP/KEEP.TXT", "keep");
    };
    EXPECT_EQ(run(m, keysFor("..\\MYART.ANS", "APP")), 1);
    EXPECT_EQ(platform::dumpText(m.screen()),
              kSaved + R"(There is a TEMP here already. JOINFORM works in a TEMP of its own and never
touches yours: move or rename it, then re-run this Program.
)" + std::string(9, '\n'));
    EXPECT_EQ(fs::current_path(), layout.start);
    EXPECT_EQ(ScratchDir::tree(), "ART/ ART/MINE.ANS MYART.ANS TEMP/ TEMP/KEEP.TXT VELDRA.ANS");
}

TEST(JoinformWorkFolder, ATempThatCannotBeMade) {
    Layout layout;
    // A starting folder removed under the program: nothing can be made in it.
    fs::create_directory("GONE");
    fs::current_path("GONE");
    fs::remove(layout.start / "GONE");
    HeadlessMachine m;
    EXPECT_EQ(run(m, keysFor("..\\MYART.ANS", "APP")), 1);
    std::string screen = platform::dumpText(m.screen());
    EXPECT_NE(screen.find("Saving Information...\nUnable to create directory\n"
                          "The work folder TEMP could not be made: nothing was saved.\n"),
              std::string::npos)
        << screen;
    fs::current_path(layout.start);
    EXPECT_EQ(ScratchDir::tree(), "ART/ ART/MINE.ANS MYART.ANS VELDRA.ANS");
}

TEST(JoinformWorkFolder, ATempThatCannotBeEnteredIsLeftAsFound) {
    Layout layout;
    HeadlessMachine m;
    bool made = false, entered = true;
    m.run([&] {
        joinform::WorkFolder work;
        joinform::openStartingFolder(work);
        made = joinform::makeWorkFolder(work);
        // Swapped for a link to the user's art between MD and CD.
        fs::rename("TEMP", "MOVED");
        fs::create_directory_symlink("ART", "TEMP");
        entered = joinform::enterWorkFolder(work);
        return 0;
    });
    EXPECT_TRUE(made);
    EXPECT_FALSE(entered);
    EXPECT_EQ(firstRows(m.screen(), 2), "Invalid directory|The work folder TEMP could not be entered: nothing was saved.");
    EXPECT_EQ(fs::current_path(), layout.start);
    EXPECT_TRUE(fs::is_symlink("TEMP"));
    EXPECT_EQ(ScratchDir::list("ART"), "MINE.ANS");
    EXPECT_TRUE(fs::is_directory("MOVED"));
}

TEST(JoinformWorkFolder, TheSampleIsOneFile) {
    struct SampleCase {
        const char* path;
        const char* said;  // the row after the archive's name
        const char* archived;
    };
    const SampleCase cases[] = {
        {".", "A folder cannot be the sample: .", "VELDRA.APP\n"},
        {"..", "A folder cannot be the sample: ..", "VELDRA.APP\n"},
        {"..\\", "A folder cannot be the sample: ..\\", "VELDRA.APP\n"},
        {"..\\TEMP", "A folder cannot be the sample: ..\\TEMP", "VELDRA.APP\n"},
        {"..\\art", "A folder cannot be the sample: ..\\art", "VELDRA.APP\n"},
        {"MYART.ANS", "File not found - MYART.ANS", "VELDRA.APP\n"},  // looked for in TEMP
        {"..\\ART\\MINE.ANS", "        1 file(s) copied", "MINE.ANS\nVELDRA.APP\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Layout layout;
        HeadlessMachine m;
        EXPECT_EQ(run(m, keysFor(c.path, "APP")), 0);
        EXPECT_EQ(platform::rowText(m.screen(), 17), c.said);
        EXPECT_EQ(runShell("unzip -Z1 APP.ZIP | sort").text, c.archived);
        EXPECT_EQ(ScratchDir::tree(), "APP.ZIP ART/ ART/MINE.ANS MYART.ANS VELDRA.ANS");
    }
}

TEST(JoinformWorkFolder, TheStartingFolderItselfByItsFullPath) {
    Layout layout;
    HeadlessMachine m;
    std::string full = layout.start.string();
    EXPECT_EQ(run(m, keysFor(full, "APP")), 0);
    EXPECT_EQ(platform::rowText(m.screen(), 17).substr(0, 31), "A folder cannot be the sample: ");
    EXPECT_EQ(runShell("unzip -Z1 APP.ZIP").text, "VELDRA.APP\n");
}

TEST(JoinformWorkFolder, TheArchiveIsMadeInTheStartingFolderOnly) {
    struct ZipCase {
        const char* name;
        std::string zip;
        std::function<void()> make = [] {};
        const char* startAfter;  // what the starting folder holds afterwards
    };
    const char* kept = "ART/ MYART.ANS VELDRA.ANS";
    const ZipCase cases[] = {
        {"the parent folder", "..\\OUT", [] {}, kept},
        {"the parent by a longer way", "ART\\..\\..\\OUT", [] {}, kept},
        {"the work folder, which is emptied", "TEMP\\IN", [] {}, kept},
        {"a link in the starting folder", "LINK.ZIP",
         [] { fs::create_symlink("../OUTSIDE.TXT", "LINK.ZIP"); },
         "ART/ LINK.ZIP MYART.ANS VELDRA.ANS"},
        {"a folder in the starting folder, by a link", "OUTLINK\\X",
         [] { fs::create_directory_symlink("..", "OUTLINK"); },
         "ART/ MYART.ANS OUTLINK/ VELDRA.ANS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        c.make();
        std::string parentBefore = layout.parent();
        HeadlessMachine m;
        EXPECT_EQ(run(m, keysFor("..\\MYART.ANS", c.zip)), 1);
        EXPECT_EQ(platform::dumpText(m.screen()),
                  savedAndCopied(c.zip) + "A ZIP can only be made in this folder: " + c.zip +
                      "\nNo archive was made.\n" + std::string(6, '\n'));
        EXPECT_EQ(layout.parent(), parentBefore);
        EXPECT_EQ(ScratchDir::read(layout.dir.root / "OUTSIDE.TXT"), "outside");
        fs::current_path(layout.start);
        EXPECT_EQ(ScratchDir::list(), c.startAfter);
        EXPECT_EQ(ScratchDir::list("ART"), "MINE.ANS");
    }
}

TEST(JoinformWorkFolder, AFolderInsideTheStartingFolderMayHoldTheArchive) {
    Layout layout;
    HeadlessMachine m;
    EXPECT_EQ(run(m, keysFor("..\\MYART.ANS", "ART\\APP")), 0);
    EXPECT_EQ(ScratchDir::tree(), "ART/ ART/APP.ZIP ART/MINE.ANS MYART.ANS VELDRA.ANS");
    EXPECT_EQ(runShell("unzip -tq ART/APP.ZIP").status, 0);
}

TEST(JoinformWorkFolder, AFileOfTheUsersIsNeverTakenForTheArchive) {
    Layout layout;
    HeadlessMachine m;
    EXPECT_EQ(run(m, keysFor("..\\MYART.ANS", "VELDRA.ANS")), 1);
    std::string screen = platform::dumpText(m.screen());
    EXPECT_NE(screen.find("1 file(s) copied\nNo archive was made: VELDRA.ANS could not be written.\n"
                          "The one that was there is as it was.\n"),
              std::string::npos)
        << screen;
    EXPECT_EQ(ScratchDir::read("../VELDRA.ANS"), kLogo);
    fs::current_path(layout.start);
    EXPECT_EQ(ScratchDir::tree(), "ART/ ART/MINE.ANS MYART.ANS VELDRA.ANS");
}

TEST(JoinformWorkFolder, FilesOthersPutIntoTempAreNotEmptied) {
    Layout layout;
    MeddlingMachine m;
    m.when = "TEMP";
    m.act = [] { ScratchDir::write("THEIRS.TXT", "theirs"); };
    EXPECT_EQ(run(m, keysFor("..\\MYART.ANS", "APP")), 0);
    EXPECT_EQ(platform::dumpText(m.screen()),
              savedAndCopied("APP") + R"(TEMP holds files JOINFORM did not put there: it is left as it is.
Done.
Now Send APP to any VELDrA Site, and We'll look over it!
)" + std::string(5, '\n'));
    EXPECT_EQ(fs::current_path(), layout.start);
    EXPECT_EQ(ScratchDir::tree(),
              "APP.ZIP ART/ ART/MINE.ANS MYART.ANS TEMP/ TEMP/MYART.ANS TEMP/THEIRS.TXT TEMP/VELDRA.APP VELDRA.ANS");
}

// *Break* at the last question, an ending signal there, or the keyboard gone: what the
// run put into TEMP is taken back, so that the next run can start; a file of someone
// else's keeps TEMP.
TEST(JoinformWorkFolder, BreakOrASignalTakesBackOnlyTheRunsOwn) {
    enum How { Break, Signal, InputEnds };
    struct EndCase {
        const char* name;
        How how;
        bool theirs;  // a file of someone else's put into TEMP
        std::string left;
        int code;
    };
    const std::string start = "ART/ ART/MINE.ANS MYART.ANS VELDRA.ANS";
    const std::string kept = "ART/ ART/MINE.ANS MYART.ANS TEMP/ TEMP/THEIRS.TXT VELDRA.ANS";
    const int broken = platform::BreakExitStatus, killed = 128 + SIGTERM;
    const EndCase cases[] = {
        {"break", Break, false, start, broken},
        {"signal", Signal, false, start, killed},
        {"input ends", InputEnds, false, start, 1},
        {"break beside their file", Break, true, kept, broken},
        {"signal beside their file", Signal, true, kept, killed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        MeddlingMachine m;
        std::string atSignal;
        m.when = "TEMP";
        m.act = [&] {
            if (c.theirs) ScratchDir::write("THEIRS.TXT", "theirs");
            if (c.how == Signal) {
                // What the host's handler does before the signal ends the program.
                platform::runEndingSignalHook();
                atSignal = ScratchDir::tree(layout.start.string());
                platform::endProgram(killed);
            }
            if (c.how == InputEnds) platform::endProgram(1);  // as the host's readKey ends it
        };
        std::string keys = keysFor("..\\MYART.ANS", "APP");
        keys.erase(keys.size() - 4);  // the archive's name not typed
        m.type(keys + "AP\x03");
        m.pause(platform::ClosingPauseMs);
        m.type("x");
        EXPECT_EQ(m.run(joinform::joinformMain), c.code);
        fs::current_path(layout.start);
        EXPECT_EQ(ScratchDir::tree(), c.left);
        if (c.how == Signal) {
            EXPECT_EQ(atSignal, c.left) << "by the handler itself";
        }
        if (c.theirs) {
            EXPECT_EQ(ScratchDir::read("TEMP/THEIRS.TXT"), "theirs");
        }
    }
}
