#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "HeadlessMachine.h"
#include "KitPaths.h"
#include "Packview.h"
#include "pack_fixture.h"

using platform::HeadlessMachine;

namespace {

const std::string kitBin = kitpaths::bin();
const std::string kitSource = kitpaths::source();

struct Made {
    int code;
    std::string output;  // stdout and stderr
};

std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Made packmake(const std::vector<std::string>& args) {
    std::string command = quoted(kitBin + "/packmake");
    for (const std::string& a : args) command += " " + quoted(a);
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    Made m{-1, ""};
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) m.output.append(buf, n);
    int status = pclose(p);
    m.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

// Decompiles VELDRA.PAC of the current directory.
int decompileHere() {
    unsetenv("PACKVIEW_PASSWORD");
    HeadlessMachine m;
    m.type(std::string(packview::DefaultPassword) + "\r");
    return m.run([] { return packview::packviewMain({"/decompile"}); });
}

}  // namespace

TEST(Packmake, DecompilingGivesBackTheFilesByteForByte) {
    packtest::ScratchDir dir;
    std::string big;
    for (int i = 0; i < 10000; ++i) big += static_cast<char>(i * 31 % 256);  // 0x1A and "@" included
    const std::map<std::string, std::string> files = {
        {"MAIN.ANS", "\x1b[0;1;33mmenu\r\n"}, {"PAUSE.ANS", "one@two@"}, {"EMPTY.ANS", ""}, {"BIG.ANS", big}};
    std::filesystem::create_directory("src");
    for (const auto& [name, bytes] : files) packtest::writeFile("src/" + name, bytes);

    Made made = packmake({"-k", "a key of 255 bytes or less", "-x", "9", "#27:src/MAIN.ANS", "p:src/PAUSE.ANS",
                          "::src/EMPTY.ANS", "b:src/BIG.ANS"});
    ASSERT_EQ(made.code, 0) << made.output;

    packview::PackReader pack;
    ASSERT_EQ(packview::openPack(pack), packview::PackResult::Ok);
    ASSERT_EQ(packview::readPackHead(pack), packview::PackResult::Ok);
    ASSERT_EQ(pack.recordCount, 5);
    std::string hotKeys;
    for (int r = 1; r <= 5; ++r) hotKeys += static_cast<char>(packview::packRecord(pack, r).hotKey);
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
    packtest::writeFile("VELDRA.PAC", "the old pack");
    std::vector<std::string> many;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Made made = packmake(c.args);
        EXPECT_NE(made.code, 0);
        EXPECT_NE(made.output.find(c.message), std::string::npos) << made.output;
        EXPECT_EQ(packtest::readFile("VELDRA.PAC"), "the old pack");
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"A.ANS", "B.ANS", "LONGERNAME.ANS", "VELDRA.PAC"}));
    }
}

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

TEST(ExamplePack, MenuKeysAndTheHarbourPause) {
    packtest::ScratchDir dir;
    std::filesystem::copy_file(kitSource + "/examples/VELDRA.PAC", "VELDRA.PAC");
    // Each run stops where its keys run out, so the screen shows where it waits.
    struct Case {
        const char* name;
        std::vector<std::string> keys;  // typed with a pause between them
        int row;
        std::string text;
    } cases[] = {
        {"the menu", {"\r"}, 22, "                  Your choice:"},
        {"the harbour waits at its pause", {"\r", "2"}, 24, " Press Enter to light the lighthouse."},
        {"Enter lights it", {"\r", "2", "\r"}, 24, " The night is safe. Any key returns to the menu."},
        {"a key comes back to the menu", {"\r", "2", "\r", "x"}, 22, "                  Your choice:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        for (const std::string& k : c.keys) {
            m.type(k);
            m.pause(100);
        }
        EXPECT_THROW(m.run([] { return packview::packviewMain({}); }), platform::ScriptExhausted);
        EXPECT_EQ(m.screen().rowText(c.row), c.text);
    }
    HeadlessMachine m;
    m.type("\r3x\x1b");
    EXPECT_EQ(m.run([] { return packview::packviewMain({}); }), 0);
    EXPECT_EQ(m.keysLeft(), 0u);
}
