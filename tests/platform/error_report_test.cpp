/*
 * Checks what a program shows and returns when it ends on an error: the DOS text and number for an
 * errno value, and the closing reports. The report tests script keys and pauses on a
 * HeadlessMachine before run executes the body, then compare the exit code and the first screen
 * rows. The order of the script matters, because a key counts as an answer only if it comes after
 * the closing pause.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "ErrorReport.h"
#include "HeadlessMachine.h"
#include "dos_rows.h"

using platform::HeadlessMachine;

TEST(ErrorReport, ErrnoToDosTexts) {
    struct Case {
        int err;
        const char* text;
        int number;
    };
    // Number 5 stands for several texts, so a number cannot always be turned back into the text
    // its errno gave.
    const Case cases[] = {
        {ENOENT, "File not found", 2},        {ENOTDIR, "Path not found", 3},
        {EMFILE, "Too many files", 4},        {EACCES, "Permission denied", 5},
        {EROFS, "Path/File access error", 5}, {EISDIR, "Path/File access error", 5},
        {ENOSPC, "Disk full", 39},            {ENAMETOOLONG, "Bad file name", 123},
        {EIO, "Device I/O error", 31},        {EOVERFLOW, "Device I/O error", 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::dosErrorText(c.err), c.text);
        EXPECT_EQ(platform::dosErrorNumber(c.err), c.number);
    }
    EXPECT_EQ(platform::dosNumberText(39), "Disk full");
}

TEST(ErrorReport, FatalErrorOnANewLineThenTheClosingPause) {
    HeadlessMachine m;
    m.type("ab");     // typed ahead: emptied by the closing pause
    // Separates the keys typed ahead from the answer; without the gap, q would be thrown away with
    // them.
    m.pause(2000);
    m.type("q");      // the key that ends it
    int code = m.run([&]() -> int {
        m.screen().write("Editing ANSi");
        platform::fatalError("File not found", "ZAPTAIL", "counting pass");
        // Not reached: fatalError ends the run, so the code is 1 and not 9.
        return 9;
    });
    EXPECT_EQ(code, 1);
    // The text left the cursor in mid-row, so the report moves to a new line first. The final bar
    // stands before an empty fourth row.
    EXPECT_EQ(firstRows(m.screen(), 4),
              "Editing ANSi|File not found in module ZAPTAIL at counting pass|"
              "Hit any key to return to system|");
    EXPECT_EQ(m.keysLeft(), 0u);
}

TEST(ErrorReport, FatalErrorAtColumnOneAddsNoBlankLine) {
    HeadlessMachine m;
    m.type("x");
    m.pause(platform::ClosingPauseMs + 1);
    m.type("x");
    EXPECT_EQ(m.run([&]() -> int { platform::fatalError("Illegal function call", "JOINFORM", "command 4"); }), 1);
    EXPECT_EQ(firstRows(m.screen(), 2), "Illegal function call in module JOINFORM at command 4|Hit any key to return to system");
}

TEST(ErrorReport, TheKeyTypedBeforeTheReportDoesNotEndIt) {
    HeadlessMachine m;
    m.type("x");  // nothing after it: the program must wait for a fresh key
    // The x is discarded and the script then has no key left, so the wait shows up as an exception
    // instead of an exit code.
    EXPECT_THROW(m.run([&]() -> int { platform::fatalError("Disk full", "ZAPTAIL", "final copy"); }),
                 platform::ScriptExhausted);
}

TEST(ErrorReport, RedirectedRunsEndWithoutThePause) {
    // Either redirection alone is enough to drop the prompt. No key is scripted, and the clock
    // staying at 0 shows that no pause was made.
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "input redirected" : "output redirected");
        HeadlessMachine m;
        (which == 0 ? m.inputIsRedirected : m.outputIsRedirected) = true;
        EXPECT_EQ(m.run([&]() -> int { platform::fatalError("Disk full", "ZAPTAIL", "final copy"); }), 1);
        EXPECT_EQ(firstRows(m.screen(), 2), "Disk full in module ZAPTAIL at final copy|");
        EXPECT_EQ(m.millis(), 0u);
    }
}

TEST(ErrorReport, BreakFollowsTheTypedText) {
    HeadlessMachine m;
    // A key that comes exactly when the pause is over already counts as fresh.
    m.pause(platform::ClosingPauseMs);
    m.pressScan(59);  // a key without a character counts as one key
    EXPECT_EQ(m.run([&]() -> int {
        m.screen().write("NAME: Jo");
        platform::breakExit("JOINFORM");
    }), 130);
    // Unlike a fatal error, the break mark stays on the row of the unfinished input; only the
    // prompt starts a new one.
    EXPECT_EQ(firstRows(m.screen(), 3), "NAME: Jo*Break*|Hit any key to return to system|");
    EXPECT_EQ(m.keysLeft(), 0u);
}

TEST(ErrorReport, RuntimeErrorNamesTheNumberAndExitsWithIt) {
    struct Case {
        int number;
        int exitCode;
        const char* row;
    };
    // An exit status holds one byte, so 300 is capped at 255; plain truncation would give 300 -
    // 256 = 44.
    const Case cases[] = {
        {5, 5, "Runtime error 5 at open CON (Permission denied)"},
        {39, 39, "Runtime error 39 at open CON (Disk full)"},
        {300, 255, "Runtime error 300 at open CON (Unknown error)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        HeadlessMachine m;
        int code = m.run([&]() -> int {
            m.screen().write("Push Enter to Continue: ");
            platform::runtimeError(c.number, "open CON");
        });
        EXPECT_EQ(code, c.exitCode);
        // The row text drops the blank after the colon. The empty third row shows that this report
        // ends without the key prompt.
        EXPECT_EQ(firstRows(m.screen(), 3), std::string("Push Enter to Continue:|") + c.row + "|");
    }
}
