/*
 * Runs DOS command lines through RunCommand in a scratch directory and checks the screen, the exit
 * code and the files left behind. RunCommand is not handed a machine but draws on the
 * HeadlessMachine of the test, so each test makes that first. CD changes the real current
 * directory, and files written after it land there. firstRows joins the rows with '|'.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ErrorReport.h"
#include "HeadlessMachine.h"
#include "RunCommand.h"
#include "dos_rows.h"
#include "ScratchDir.h"

using platform::HeadlessMachine;

TEST(RunCommand, OutputAtTheCursorThenTheProgramsOwnColourAgain) {
    ScratchDir dir;
    ScratchDir::write("LOGO.ANS", "\x1b[1;33;41mLOGO\r\n");
    HeadlessMachine m;
    platform::setProgramName("JOINFORM");
    m.screen().setAttribute(0x0F);
    m.screen().write("Hello ");
    platform::RunCommand("TYPE logo.ans");
    m.screen().write("next");
    EXPECT_EQ(firstRows(m.screen(), 2), "Hello LOGO|next");
    // Column 7 is the L of LOGO. The red background (41) gives the high digit 4, and yellow made
    // bright (1;33) gives E.
    EXPECT_EQ(m.screen().cell(7, 1).attr, 0x4E);
    EXPECT_EQ(m.screen().cell(1, 2).attr, 0x0F);
}

TEST(RunCommand, LongestLineRunsAndOneMoreIsFatal) {
    ScratchDir dir;
    std::string name(119, 'N');  // "COPY " + 119 characters: the longest line
    for (size_t extra : {0u, 1u}) {
        SCOPED_TRACE(extra);
        HeadlessMachine m;
        // The key comes only after ClosingPauseMs, to answer "Hit any key" in the fatal round.
        m.pause(platform::ClosingPauseMs);
        m.type("x");
        int code = m.run([&] {
            platform::setProgramName("JOINFORM");
            platform::RunCommand("MD TEMP");
            platform::RunCommand("COPY " + name + std::string(extra, 'N'));
            m.screen().write("went on");
            return 3;
        });
        if (extra == 0) {
            EXPECT_EQ(code, 3);
            // "File not found - " takes 17 columns, so 63 letters fill the row to 80 and the other
            // 56 wrap.
            EXPECT_EQ(firstRows(m.screen(), 3), "File not found - " + name.substr(0, 63) + "|" + name.substr(63) +
                                                    "|        0 file(s) copied");
        } else {
            EXPECT_EQ(code, platform::FatalExitStatus);
            // MD is command 1 and COPY is command 2; the count does not carry over from the round
            // before.
            EXPECT_EQ(firstRows(m.screen(), 2),
                      "Illegal function call in module JOINFORM at command 2|Hit any key to return to system");
        }
        // Otherwise MD TEMP would find the directory already there in the second round.
        std::filesystem::remove("TEMP");
    }
}

// The application generator's file chores from start to end: what the archive holds and
// what is left in the starting directory.
TEST(RunCommand, PackagingSequenceLeavesTheArchiveOnly) {
    ScratchDir dir;
    std::string sample;
    // Every byte value, Ctrl+Z (26) included, so a copy that stops at a text end mark would show
    // up in the comparison at the end.
    for (int i = 0; i < 256; ++i) sample += static_cast<char>(i);
    ScratchDir::write("MYART.ANS", sample);
    ScratchDir::write("VELDRA.ANS", "logo");
    HeadlessMachine m;
    platform::setProgramName("JOINFORM");
    platform::RunCommand("ANSI.COM >NUL");
    platform::RunCommand("MD TEMP");
    platform::RunCommand("CD TEMP");
    // An ASSERT, because after a failed CD the DEL *.* below would empty the scratch directory
    // itself.
    ASSERT_EQ(std::filesystem::current_path().filename(), "TEMP");
    ScratchDir::write("VELDrA.APP", "NAME    :Jo Doe\r\n");
    platform::RunCommand("COPY ..\\myart.ans");
    platform::RunCommand("..\\PKZIP ..\\JODOE *.* >NUL");
    // RD needs TEMP empty and no longer current, so DEL and cd.. come before it; the piped Y
    // answers DEL's question.
    platform::RunCommand("echo Y|DEL *.* >NUL");
    platform::RunCommand("cd..");
    platform::RunCommand("RD TEMP");
    EXPECT_EQ(std::filesystem::current_path(), dir.root);
    EXPECT_EQ(firstRows(m.screen(), 2), "        1 file(s) copied|");
    EXPECT_EQ(ScratchDir::list(), "JODOE.ZIP MYART.ANS VELDRA.ANS");
    EXPECT_EQ(runShell("unzip -tq JODOE.ZIP").status, 0);
    ShellOutput check = runShell(
        "python3 -c 'import zipfile\n"
        "z=zipfile.ZipFile(\"JODOE.ZIP\")\n"
        "print(sorted(z.namelist()))\n"
        "print(z.read(\"MYART.ANS\")==open(\"MYART.ANS\",\"rb\").read(), z.read(\"VELDrA.APP\"))'");
    // The names keep the case they have on disk, though COPY was given myart.ans.
    EXPECT_EQ(check.text, "['MYART.ANS', 'VELDrA.APP']\nTrue b'NAME    :Jo Doe\\r\\n'\n");
}
