#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "HeadlessMachine.h"
#include "KitPaths.h"
#include "Packview.h"
#include "RealArt.h"
#include "RowText.h"
#include "SmallDisk.h"
#include "pack_fixture.h"

using platform::HeadlessMachine;

namespace {

const std::string kitBin = kitpaths::bin();
const std::string kitSource = kitpaths::source();

struct Made {
    int code;
    std::string output;  // stdout and stderr
};

// Wraps an argument in single quotes, inside which the shell changes nothing. A single quote
// cannot stand there, so each one closes the quotes, adds an escaped quote and opens them again:
// it's becomes 'it'\''s'.
std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// prefix: shell words before the command, "ulimit -f 0;" say.
Made packmake(const std::vector<std::string>& args, const std::string& prefix = "") {
    // The prefix runs in the same shell, so a ulimit set there still holds for packmake. With exec
    // the program takes the shell's place, and the status pclose gives is the program's own.
    std::string command = prefix + " exec " + quoted(kitBin + "/packmake");
    for (const std::string& a : args) command += " " + quoted(a);
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    Made m{-1, ""};
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) m.output.append(buf, n);
    // Called only once the output has been read to its end: a child with more to say than the pipe
    // holds would otherwise never finish writing.
    int status = pclose(p);
    // Ended by a signal counts as -1, which no exit code can equal.
    m.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

// Decompiles VELDRA.PAC of the current directory.
int decompileHere() {
    // A value set by whoever runs the tests must not reach packviewMain; the password comes from
    // the typed keys.
    unsetenv("PACKVIEW_PASSWORD");
    HeadlessMachine m;
    m.type(std::string(packview::DefaultPassword) + "\r");
    return m.run([] { return packview::packviewMain({"/decompile"}); });
}

}  // namespace

TEST(Packmake, DecompilingGivesBackTheFilesByteForByte) {
    packtest::ScratchDir dir;
    std::string big;
    // 31 is odd, so any 256 values of i in a row give all 256 byte values. At 10000 bytes the
    // entry also spans three chunks of at most 4096.
    for (int i = 0; i < 10000; ++i) big += static_cast<char>(i * 31 % 256);  // 0x1A and "@" included
    const std::map<std::string, std::string> files = {
        {"MAIN.ANS", "\x1b[0;1;33mmenu\r\n"}, {"PAUSE.ANS", "one@two@"}, {"EMPTY.ANS", ""}, {"BIG.ANS", big}};
    std::filesystem::create_directory("src");
    for (const auto& [name, bytes] : files) packtest::writeFile("src/" + name, bytes);

    // The hot keys are given in each form: a code after #, a plain character, and a colon that is
    // itself the key, before the colon that ends it. The 9 after -x comes back below as the hot
    // key of the end marker.
    Made made = packmake({"-k", "a key of 255 bytes or less", "-x", "9", "#27:src/MAIN.ANS", "p:src/PAUSE.ANS",
                          "::src/EMPTY.ANS", "b:src/BIG.ANS"});
    ASSERT_EQ(made.code, 0) << made.output;

    packview::PackReader pack;
    ASSERT_EQ(packview::openPack(pack), packview::PackResult::Ok);
    ASSERT_EQ(packview::readPackHead(pack), packview::PackResult::Ok);
    // Four entries and the end marker, which counts as a record.
    ASSERT_EQ(pack.recordCount, 5);
    std::string hotKeys;
    for (int r = 1; r <= 5; ++r) hotKeys += static_cast<char>(packview::packRecord(pack, r).hotKey);
    // A hex escape takes in every hex digit after it. The p ends the one before it; a b in that
    // place would become part of the number.
    EXPECT_EQ(hotKeys, "\x1bp:b\x09");
    packview::closePack(pack);

    std::filesystem::remove_all("src");
    ASSERT_EQ(decompileHere(), 0);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(packtest::readFile(name), bytes);
    }
}

TEST(Packmake, RefusesWhatThePackCannotHold) {
    packtest::ScratchDir dir;
    packtest::writeFile("A.ANS", "a");
    packtest::writeFile("B.ANS", "b");
    packtest::writeFile("LONGERNAME.ANS", "b");
    packtest::writeFile("a.txt", "a again");
    mkfifo("FIFO", 0644);
    packtest::writeFile("VELDRA.PAC", "the old pack");
    std::vector<std::string> many;
    // All 25 also share one hot key and one file, so the message expected for them shows that the
    // count is reported ahead of the repeats.
    for (int i = 0; i < 25; ++i) many.push_back("x:A.ANS");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"more than 24 entries", many, "a pack holds at most 24 entries, 25 given"},
        {"a name over 8 characters", {"q:LONGERNAME.ANS"}, "the name \"LONGERNAME\" of LONGERNAME.ANS is over 8 characters"},
        {"0x1A in the header", {"-t", "a\x1a", "q:A.ANS"}, "the header text may not hold the byte 0x1A"},
        {"0x1A in the key", {"-k", "\x1a", "q:A.ANS"}, "the key text may not hold the byte 0x1A"},
        {"a key over 255 bytes", {"-k", std::string(256, 'k'), "q:A.ANS"}, "the key text is over 255 bytes"},
        {"a hot key of two characters", {"ab:A.ANS"}, "the hot key of \"ab:A.ANS\" is not one character or #0 to #255"},
        {"a hot key code over 255", {"#256:A.ANS"}, "is not one character or #0 to #255"},
        {"a missing file", {"q:NOPE.ANS"}, "NOPE.ANS: No such file or directory"},
        {"no entries", {"-k", "x"}, "no entries given"},
        {"a hot key given twice", {"q:A.ANS", "w:B.ANS", "q:./B.ANS"},
         "the hot key \"q\" is given twice, to A.ANS and ./B.ANS"},
        {"a key code given twice, once as its character", {"#27:A.ANS", "#113:B.ANS", "q:A.ANS"},
         "the hot key \"q\" is given twice, to B.ANS and A.ANS"},
        // packview would write the later one's A.ANS over the earlier one's.
        {"two entries of one file name, in any letter case", {"q:A.ANS", "w:B.ANS", "e:a.txt"},
         "A.ANS and a.txt would both decompile to A.ANS"},
        // Opened as every input is, never waited on.
        {"a header file that is a FIFO", {"-T", "FIFO", "q:A.ANS"}, "FIFO: is a FIFO, not a file"},
        {"a header file that is a folder", {"-T", ".", "q:A.ANS"}, ".: is a folder, not a file"},
        {"a header file that is a device", {"-T", "/dev/zero", "q:A.ANS"}, "/dev/zero: is a device, not a file"},
        {"an entry that is a FIFO", {"q:FIFO"}, "FIFO: is a FIFO, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Made made = packmake(c.args);
        EXPECT_NE(made.code, 0);
        EXPECT_NE(made.output.find(c.message), std::string::npos) << made.output;
        EXPECT_EQ(packtest::readFile("VELDRA.PAC"), "the old pack");
        // The whole listing is compared, so a temporary file left behind fails the case as well.
        // Names stand in byte order, capitals before a.txt.
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"A.ANS", "B.ANS", "FIFO", "LONGERNAME.ANS", "VELDRA.PAC", "a.txt"}));
    }
}

// Where writing the pack fails: a full disk and a file-size limit, each at the head and at
// an entry, a read-only folder, a read-only older pack. Each time: exit 1, a message, the
// older pack as it was and nothing left beside it.
TEST(Packmake, FaultsLeaveTheOlderPackAsItWas) {
    packtest::ScratchDir dir;
    packtest::writeFile("A.ANS", "a");
    // Far larger than a file limit of one block, so with that limit the failure comes at this
    // entry and not at the head.
    packtest::writeFile("BIG.ANS", std::string(100000, 'b'));
    const std::string old = "the old pack";
    // Scratch is a plain folder made anew for each case; the other three are a SmallDisk left as
    // it is, filled, or made read-only.
    enum Where { Scratch, Disk, FullDisk, ReadOnlyDisk };
    struct Case {
        const char* name;
        Where where;
        std::vector<std::string> entries;
        std::string prefix;  // shell words before packmake
        bool oldPack;
        std::string message;  // after "packmake: PACK"
    } cases[] = {
        {"a full disk at the head", FullDisk, {"q:A.ANS"}, "", true, " was not changed"},
        {"a full disk at an entry", Disk, {"q:A.ANS", "b:BIG.ANS"}, "", true, " was not changed"},
        {"the file-size limit at the head", Scratch, {"q:A.ANS"}, "ulimit -f 0;", true, " was not changed"},
        {"the file-size limit at an entry", Scratch, {"q:A.ANS", "b:BIG.ANS"}, "ulimit -f 1;", true,
         " was not changed"},
        {"a read-only folder", ReadOnlyDisk, {"q:A.ANS"}, "", false, ": Read-only file system"},
        {"a read-only folder holding the older pack", ReadOnlyDisk, {"q:A.ANS"}, "", true,
         ": the pack is read-only; it was not changed"},
        {"a read-only older pack", Scratch, {"q:A.ANS"}, "chmod a-w out/VELDRA.PAC;", true,
         ": the pack is read-only; it was not changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so each case gets a disk of its own, gone before the
        // next case starts.
        std::unique_ptr<SmallDisk> disk;
        std::string folder = "out";
        if (c.where == Scratch) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directory(folder);
        } else {
            disk = std::make_unique<SmallDisk>(64);
            // Where no small disk can be had, only the cases that need one are skipped; those in
            // the scratch folder still run.
            if (!disk->ready()) {
                std::printf("skipped \"%s\": %s\n", c.name, disk->whyNot().c_str());
                continue;
            }
            folder = disk->path();
        }
        const std::string pack = folder + "/VELDRA.PAC";
        // The older pack has to be written before the disk is filled or made read-only; afterwards
        // there would be no way to put it there.
        if (c.oldPack) packtest::writeFile(pack, old);
        if (c.where == FullDisk) disk->fill();
        if (c.where == ReadOnlyDisk) {
            ASSERT_TRUE(disk->makeReadOnly());
        }
        // Taken after the setup, so whatever that put in the folder counts as there before.
        // Sorted, since directory_iterator gives names in no fixed order.
        const std::vector<std::string> before = [&] {
            std::vector<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
            std::sort(names.begin(), names.end());
            return names;
        }();

        std::vector<std::string> args = {"-o", pack};
        args.insert(args.end(), c.entries.begin(), c.entries.end());
        Made made = packmake(args, c.prefix);
        // Passing the file-size limit raises SIGXFSZ, which by default ends a process. That would
        // show here as -1, so a 1 means packmake lived on to report the failed write.
        EXPECT_EQ(made.code, 1);
        EXPECT_NE(made.output.find("packmake: "), std::string::npos) << made.output;
        EXPECT_NE(made.output.find(c.message), std::string::npos) << made.output;
        if (c.oldPack) {
            EXPECT_EQ(packtest::readFile(pack), old);
        }
        std::vector<std::string> after;
        for (const auto& e : std::filesystem::directory_iterator(folder)) after.push_back(e.path().filename());
        std::sort(after.begin(), after.end());
        // Covers the case with no older pack too: there the folder must not have gained one.
        EXPECT_EQ(after, before);
    }
}

// An ending signal while the entries are written: the temporary pack goes, the older one
// stays, and the program ends as the signal ends it.
TEST(Packmake, AnEndingSignalLeavesNoTemporaryPack) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        packtest::ScratchDir dir;
        packtest::writeFile("A.ANS", "a");
        packtest::writeFile("VELDRA.PAC", "the old pack");
        // Long enough to be written while the signal comes; a hole, so it costs no disk to make.
        packtest::writeFile("BIG.ANS", "");
        std::filesystem::resize_file("BIG.ANS", 64 << 20);
        const std::string program = kitBin + "/packmake";
        // Set once a temporary pack has been seen while the child was not yet reaped; only then
        // does the attempt test anything.
        bool seen = false;
        int status = 0;
        // On a busy machine the pack may be whole before its temporary file is seen: again.
        for (int attempt = 0; attempt < 3 && !seen; ++attempt) {
            // An attempt that ended unseen has put a finished pack in place of the old one, so the
            // old one is written anew for every attempt.
            std::filesystem::remove("VELDRA.PAC");
            packtest::writeFile("VELDRA.PAC", "the old pack");
            pid_t child = fork();
            if (child == 0) {
                int null = open("/dev/null", O_WRONLY);
                dup2(null, 1);
                dup2(null, 2);
                execl(program.c_str(), "packmake", "q:A.ANS", "b:BIG.ANS", static_cast<char*>(nullptr));
                // Reached only if execl fails. _exit leaves out the exit handlers and buffered
                // output copied from the test process, which would otherwise run or be written
                // twice.
                _exit(127);
            }
            bool ended = false;
            // 50000 looks with 100 microseconds after each make at least 5 seconds before the
            // attempt is given up.
            for (int i = 0; i < 50000 && !seen && !ended; ++i) {
                for (const std::string& f : dir.files()) {
                    if (f.starts_with(".VELDRA.PAC.")) seen = true;
                }
                if (!seen) {
                    // WNOHANG returns 0 while the child runs and its pid once it has ended. That
                    // call also reaps it, so ended must keep the code below from waiting for it
                    // again.
                    ended = waitpid(child, &status, WNOHANG) == child;
                    usleep(100);
                }
            }
            // Once seen is set the child is no longer polled, so it has not been reaped and the
            // pid still belongs to it.
            if (seen) kill(child, sig);
            // Also waits out a child that was neither seen nor ended within the polls, so none
            // runs on into the next attempt.
            if (!ended) waitpid(child, &status, 0);
        }
        ASSERT_TRUE(seen) << "the temporary pack never showed";
        // The parent must see death by the signal itself; catching it, cleaning up and exiting
        // with some code would not do.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(packtest::readFile("VELDRA.PAC"), "the old pack");
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"A.ANS", "BIG.ANS", "VELDRA.PAC"}));
    }
}

// Keeps the example pack and its sources in step: a screen changed in packsrc without making the
// pack again fails here.
TEST(ExamplePack, IsMadeFromItsSources) {
    const std::string examples = kitSource + "/examples";
    packtest::ScratchDir dir;
    std::filesystem::copy_file(examples + "/VELDRA.PAC", "VELDRA.PAC");
    ASSERT_EQ(decompileHere(), 0);
    for (const char* name : {"MAIN.ANS", "COLOURS.ANS", "HARBOUR.ANS", "ABOUT.ANS"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(packtest::readFile(name), packtest::readFile(examples + "/packsrc/" + name));
    }
}

// The demo pack's screens as anstype shows their sources (each clears the screen first),
// the harbour up to its pause and then whole.
TEST(ExamplePack, MenuKeysAndTheHarbourPause) {
    const std::string sources = kitSource + "/examples/packsrc/";
    const std::string menu = packtest::readFile(sources + "MAIN.ANS");
    const std::string harbour = packtest::readFile(sources + "HARBOUR.ANS");
    const size_t pause = harbour.find('@');
    ASSERT_NE(pause, std::string::npos);
    // The harbour without its pause mark: ab@cd would give abcd, and ab is what shows while it
    // waits. Only the first @ is taken out.
    const std::string lit = harbour.substr(0, pause) + harbour.substr(pause + 1);
    // Renders art apart from the viewer and dumps it as the viewer's screen is dumped below, text
    // and then attributes, so a wrong colour fails as a wrong letter does.
    auto shown = [](const std::string& art) {
        realart::Rendered r(art);
        return platform::dumpText(r.screen) + platform::dumpAttributes(r.screen);
    };
    packtest::ScratchDir dir;
    std::filesystem::copy_file(kitSource + "/examples/VELDRA.PAC", "VELDRA.PAC");
    // Each run stops where its keys run out, so the screen shows where it waits.
    struct Case {
        const char* name;
        std::vector<std::string> keys;  // typed with a pause between them
        std::string art;                // what the screen shows
    } cases[] = {
        {"the menu", {"\r"}, menu},
        {"the harbour waits at its pause", {"\r", "2"}, harbour.substr(0, pause)},
        {"Enter lights it", {"\r", "2", "\r"}, lit},
        {"a key comes back to the menu", {"\r", "2", "\r", "x"}, menu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each case, so neither the screen nor unread keys carry over.
        HeadlessMachine m;
        for (const std::string& k : c.keys) {
            m.type(k);
            m.pause(100);
        }
        // Running out of keys is the expected end here; a normal return would mean the viewer had
        // stopped waiting too early. The screen can still be read after the throw.
        EXPECT_THROW(m.run([] { return packview::packviewMain({}); }), platform::ScriptExhausted);
        EXPECT_EQ(platform::dumpText(m.screen()) + platform::dumpAttributes(m.screen()), shown(c.art));
    }
    HeadlessMachine m;
    // Ends in Esc, so this run must return 0 and not run dry. That no keys are left shows each one
    // was read on the way out.
    m.type("\r3x\x1b");
    EXPECT_EQ(m.run([] { return packview::packviewMain({}); }), 0);
    EXPECT_EQ(m.keysLeft(), 0u);
}
