// The kit's ANSI and AVATAR interpreters on the local screen, and art files cut into
// chunks for both screens.
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

#include <gtest/gtest.h>

#include "RealArt.h"
#include "RowText.h"
#include "SauceFixture.h"
#include "ScratchDir.h"
#include "door_testing.h"

using namespace doorkit;
using doorkit::testing::attributesOf;
using doorkit::testing::dumpWith;
using doorkit::testing::fakeChannel;
using doorkit::testing::runDoorProgram;
using platform::HeadlessMachine;
using saucefixture::Fields;
namespace fs = std::filesystem;

namespace {

// A door in the given emulation with the whole screen as its window.
void openDoor(EmulationMode emulation, int32_t baud = 0) {
    initDoor(1, baud, "Ann", "", 3600, emulation, 0);
    // Whatever the opening itself sent is dropped, so sent begins at the first byte the test
    // writes.
    fakeChannel().sent.clear();
}

// The state after both strings of a case are drawn. The row looked at need not be the cursor's,
// and blanks before its text count, as in the nine before "x" at column 10.
struct Expect {
    int x, y;           // cursor
    uint8_t attribute;  // current attribute
    int row;            // a row to look at
    const char* text;   // its text, trimmed
};

// The two strings go through the writer in separate calls, so colours, cursor and saved position
// must carry over from one call to the next for many cases to hold.
struct InterpreterCase {
    const char* name;
    std::string before;  // drawn first, to set the scene
    std::string bytes;
    Expect expect;
};

// Each case runs in a door program of its own. Any emulation other than Ansi gets the AVATAR
// writer, so callers pass just these two.
void checkCases(EmulationMode emulation, const std::vector<InterpreterCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each case, so none starts from the screen, cursor or colour another
        // one left.
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            openDoor(emulation);
            auto write = emulation == EmulationMode::Ansi ? writeAnsiText : writeAvatarText;
            // Drawn even when empty, with no line ends added, so the cursor stands exactly where
            // the bytes leave it.
            write(c.before, 0);
            write(c.bytes, 0);
            const platform::Screen& s = m.screen();
            EXPECT_EQ(door().result, ResultCode::Ok);
            EXPECT_EQ(s.cursorX(), c.expect.x);
            EXPECT_EQ(s.cursorY(), c.expect.y);
            // Compared as int so that a failure prints plain numbers rather than characters.
            EXPECT_EQ(int(s.attribute()), int(c.expect.attribute));
            EXPECT_EQ(platform::rowText(s, c.expect.row), c.expect.text);
        });
    }
}

// The final letter comes with s, and text may follow it: esc("4;7Hab") moves to row 4, column 7
// and writes "ab".
std::string esc(const std::string& s) { return "\x1b[" + s; }

// An attribute holds the background in its high digit, with blink as 80, and the foreground in its
// low digit, with bold as 8. ANSI counts red as 1 and blue as 4, the attribute the other way
// round: 33 becomes 6 and 44 becomes 1, so bold with 33 and 44 gives 1E.
TEST(AnsiInterpreter, Actions) {
    // Each digit is its column less one, so "012" left after a clear from column 4 shows that
    // columns 1 to 3 survived and column 4 went.
    const std::string fill = "0123456789";
    // Parts take effect from left to right: in 1;;31 the bold is undone by the empty part, leaving
    // plain red, 04. The number cases tell a wrap from a refusal: 286 is 256 + 30 and sets black,
    // but 4294967297, which is 2^32 + 1, resets instead of wrapping round to bold. After sixteen
    // 1s the seventeenth part, 34, must still count, giving 09.
    checkCases(EmulationMode::Ansi, {
        {"colour and bold", "", esc("0;1;33;44m") + "hi", {3, 1, 0x1E, 1, "hi"}},
        {"4 is a red foreground", "", esc("4m"), {1, 1, 0x04, 1, ""}},
        {"7 is black on grey whatever the colours were", esc("1;33;44m"), esc("7m"), {1, 1, 0x70, 1, ""}},
        {"8 hides", esc("1;33;44m"), esc("8m"), {1, 1, 0x00, 1, ""}},
        {"empty parameters reset", esc("1;5;31;42m"), esc("m"), {1, 1, 0x07, 1, ""}},
        {"blink", "", esc("5;36m"), {1, 1, 0x83, 1, ""}},
        {"bold carries over to the next colour", esc("1m"), esc("34m"), {1, 1, 0x09, 1, ""}},
        {"only the low 8 bits count (286 is 30)", esc("1;33m"), esc("286m"), {1, 1, 0x08, 1, ""}},
        {"unknown numbers are ignored", esc("32m"), esc("22;39;49m"), {1, 1, 0x02, 1, ""}},
        {"an empty part is 0", "", esc("1;;31m"), {1, 1, 0x04, 1, ""}},
        {"seventeen parts", "", esc("1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;34m"), {1, 1, 0x09, 1, ""}},
        {"ten digits", "", esc("0000000001m"), {1, 1, 0x0F, 1, ""}},
        {"a number past 32 bits is 0", esc("1;33m"), esc("4294967297m"), {1, 1, 0x07, 1, ""}},
        {"a sign is read as the kit reads numbers", "", esc("+1m"), {1, 1, 0x0F, 1, ""}},
        {"row and column", "", esc("5;10H") + "x", {11, 5, 7, 5, "         x"}},
        {"f as H", "", esc("5;10f"), {10, 5, 7, 1, ""}},
        {"column only", "", esc(";10H"), {10, 1, 7, 1, ""}},
        {"row only", "", esc("5H"), {1, 5, 7, 1, ""}},
        {"a third number makes the column 0, so 1", "", esc("5;10;3H"), {1, 5, 7, 1, ""}},
        {"the column's text read whole", "", esc("5; 10H"), {10, 5, 7, 1, ""}},
        {"zeros are the top-left", esc("9;9H"), esc("0;0H"), {1, 1, 7, 1, ""}},
        {"no parameters: home", esc("9;9H"), esc("H"), {1, 1, 7, 1, ""}},
        {"outside the window leaves the cursor", esc("3;4H"), esc("26;1H") + esc("1;81H"), {4, 3, 7, 1, ""}},
        {"up by a count", esc("10;5H"), esc("3A"), {5, 7, 7, 1, ""}},
        {"up by one for none or 0", esc("10;5H"), esc("A") + esc("0A"), {5, 8, 7, 1, ""}},
        {"two numbers count as 0, so one", esc("10;5H"), esc("3;4A"), {5, 9, 7, 1, ""}},
        {"down, right, left", esc("10;5H"), esc("2B") + esc("10C") + esc("3D"), {12, 12, 7, 1, ""}},
        {"moves stop at the screen's edge", esc("2;2H"), esc("9A") + esc("99D"), {1, 1, 7, 1, ""}},
        {"J clears the window whatever its number", fill + "\r\n" + fill, esc("1J"), {1, 1, 7, 2, ""}},
        {"2J too", fill, esc("2J"), {1, 1, 7, 1, ""}},
        {"K clears to the end of the line", fill + esc("1;4H"), esc("1K"), {4, 1, 7, 1, "012"}},
        {"save and restore", esc("4;7Hab") + esc("s") + esc("20;1H"), esc("u") + "c", {10, 4, 7, 4, "      abc"}},
        {"an unknown final runs on into the next known one", esc("5;5H"), esc("?7hxyzHi"), {2, 1, 7, 1, "i"}},
        {"ESC without [ is a glyph", "", "\x1bX", {3, 1, 7, 1, "←X"}},
        {"a sequence cut off is shown as it came", "", "a" + esc("1;3"), {7, 1, 7, 1, "a←[1;3"}},
        {"text ending in ESC", "", "a\x1b", {3, 1, 7, 1, "a←"}},
        {"control codes as the console has them", "", "ab\bc\rd\ne", {3, 2, 7, 1, "dc"}},
    });
}

// Today's editors give 24-bit colours: each sets the nearest of the sixteen, and the text
// after it shows.
TEST(AnsiInterpreter, EditorColours) {
    // The ice flag is the screen's setting before the bytes are drawn, and the attribute is that
    // of the first letter drawn after them.
    struct Case {
        const char* name;
        bool ice;
        std::string bytes;
        uint8_t attribute;
    };
    // The door starts at 07, so a foreground alone leaves the background 0 and a background alone
    // leaves the 7. For 255;85;85 the nearest colour is bright red, whose base is 4: as a
    // background it gives 47, or C7 when the blink bit may stand for brightness. Bright yellow
    // sets bold, so the 32 after it comes out as 2 + 8, 0A.
    const Case cases[] = {
        {"t 0 is the foreground", false, esc("0;170;85;0t") + "Hi", 0x06},
        {"t 1 is the background", false, esc("1;0;0;170t") + "Hi", 0x17},
        {"a bright foreground is bold, which carries on", false, esc("0;255;255;85t") + esc("32m") + "Hi", 0x0A},
        {"a bright background is its base colour without iCE", false, esc("1;255;85;85t") + "Hi", 0x47},
        {"and with iCE the blink bit", true, esc("1;255;85;85t") + "Hi", 0xC7},
        {"38;2 and 48;2", false, esc("38;2;85;255;255;48;2;0;170;0m") + "Hi", 0x2B},
        {"read as the kit reads numbers", false, esc("38;2;+85;255;255m") + "Hi", 0x0B},
        {"another t does nothing", false, esc("33m") + esc("8;25;80t") + "Hi", 0x06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            openDoor(EmulationMode::Ansi);
            // Must come before the drawing, since the same bytes store 47 or C7 in the cell
            // depending on this flag.
            m.screen().setBrightBackgrounds(c.ice);
            writeAnsiText(c.bytes, 0);
            EXPECT_EQ(platform::rowText(m.screen(), 1), "Hi");
            // Read from the cell of the "H" and not from the current attribute, so the colour must
            // have been in force when the letter was drawn.
            EXPECT_EQ(int(m.screen().cell(1, 1).attr), int(c.attribute));
        });
    }
}

TEST(AvatarInterpreter, Actions) {
    const std::string fill = "0123456789";
    // Builds the string byte by byte so that a 0 can be part of it; a string literal turned into
    // std::string would end there.
    auto b = [](std::initializer_list<int> bytes) {
        std::string s;
        for (int v : bytes) s += char(v);
        return s;
    };
    // A command is 22 and a number, with 1 taking an attribute and 8 a row and a column; 25 takes
    // a character and a count. The moves start at row 5, column 5: two up and one down give row 4,
    // one left and two right give column 6. Blink sets a bit and does not toggle it, so 1E becomes
    // 9E and stays so when the command comes twice.
    checkCases(EmulationMode::Avatar, {
        {"cursor to row 5 column 10", "", b({22, 8, 5, 10}) + "x", {11, 5, 7, 5, "         x"}},
        {"ten asterisks", "", b({25, 42, 10}), {11, 1, 7, 1, "**********"}},
        {"repeat of 0 writes nothing", "", b({25, 42, 0}), {1, 1, 7, 1, ""}},
        {"form feed clears in attribute 3", fill + b({22, 1, 0x1E}), b({12}), {1, 1, 3, 1, ""}},
        {"attribute", "", b({22, 1, 0x1E}) + "a", {2, 1, 0x1E, 1, "a"}},
        {"blink is added once", b({22, 1, 0x1E}), b({22, 2, 22, 2}), {1, 1, 0x9E, 1, ""}},
        {"up, down, left, right", b({22, 8, 5, 5}), b({22, 3, 22, 3, 22, 4, 22, 5, 22, 6, 22, 6}), {6, 4, 7, 1, ""}},
        {"clear to the end of the line", fill + b({22, 8, 1, 4}), b({22, 7}), {4, 1, 7, 1, "012"}},
        {"unknown command: both bytes are glyphs", "", b({22, 9}), {3, 1, 7, 1, "▬○"}},
        {"ESC is a glyph here", "", "\x1b[1m", {5, 1, 7, 1, "←[1m"}},
        {"command cut off by the text's end is shown as it came", "", "a" + b({25, 42}), {4, 1, 7, 1, "a↓*"}},
        {"22 alone at the end", "", b({22}), {2, 1, 7, 1, "▬"}},
        {"attribute cut off", "", b({22, 1}), {3, 1, 7, 1, "▬☺"}},
    });
}

TEST(ArtWriters, RefuseOutsideTheirEmulation) {
    // Both writers have the same signature, so one pointer type serves for either.
    struct Case {
        const char* name;
        EmulationMode emulation;
        void (*write)(std::string_view, int16_t);
    };
    const Case cases[] = {
        {"ANSI in Avatar", EmulationMode::Avatar, writeAnsiText},
        {"ANSI in Plain", EmulationMode::Plain, writeAnsiText},
        {"AVATAR in Ansi", EmulationMode::Ansi, writeAvatarText},
        {"AVATAR in Plain", EmulationMode::Plain, writeAvatarText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            // Opened with a baud rate for a caller, so that an empty sent means the bytes were
            // held back.
            openDoor(c.emulation, 2400);
            // The one line end asked for is refused as well: had it been written, the cursor would
            // be on row 2.
            c.write("hello", 1);
            EXPECT_EQ(door().result, ResultCode::WrongEmulation);
            EXPECT_EQ(fakeChannel().sent, "");
            EXPECT_EQ(platform::rowText(m.screen(), 1), "");
            EXPECT_EQ(m.screen().cursorY(), 1);
        });
    }
}

TEST(ArtWriters, CallerGetsTheBytesUnchangedAndLineEnds) {
    for (auto emulation : {EmulationMode::Ansi, EmulationMode::Avatar}) {
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            openDoor(emulation, 2400);
            // Holds codes of both kinds, and both writers get it. What one interpreter takes as a
            // command the other draws as glyphs, but the caller's copy must be the same bytes
            // either way.
            const std::string text = esc("1;31m") + "red\x16\x01\x1e" + "\x19*\x03";
            (emulation == EmulationMode::Ansi ? writeAnsiText : writeAvatarText)(text, 2);
            EXPECT_EQ(fakeChannel().sent, text + "\r\n\r\n");
            // Two line ends from row 1 lead to row 3; nothing in the text itself moves to another
            // row.
            EXPECT_EQ(m.screen().cursorY(), 3);
        });
    }
}

// The local bell switch is the text writer's: a 7 in the art still rings for the operator.
TEST(ArtWriters, BellInTheArtRingsLocallyWithTheLocalBellOff) {
    for (auto emulation : {EmulationMode::Ansi, EmulationMode::Avatar}) {
        SCOPED_TRACE(int(emulation));
        HeadlessMachine m;
        runDoorProgram(m, [&] {
            openDoor(emulation, 2400);
            door().localBell = false;
            (emulation == EmulationMode::Ansi ? writeAnsiText : writeAvatarText)("a\ab", 0);
            EXPECT_EQ(m.bells(), 1);
            EXPECT_EQ(platform::rowText(m.screen(), 1), "ab");
            EXPECT_EQ(fakeChannel().sent, "a\ab");
            // The count staying at 1 proves that the switch was really off, so the ring before it
            // came from the art writer.
            writeText("\a");
            EXPECT_EQ(m.bells(), 1) << "the text writer stays silent";
        });
    }
}

// The caller's output must not depend on the local screen being drawn, while the local interpreter
// must not even take over the colours it would have read.
TEST(ArtWriters, NothingLocalWithLocalOutputOff) {
    HeadlessMachine m;
    runDoorProgram(m, [&] {
        openDoor(EmulationMode::Ansi, 2400);
        door().localOutput = false;
        writeAnsiText(esc("2J") + esc("1;33m") + "x", 1);
        EXPECT_EQ(fakeChannel().sent, esc("2J") + esc("1;33m") + "x\r\n");
        // Still the starting attribute: had the 1;33 been interpreted it would be 0E, and the line
        // end would have moved the cursor to row 2.
        EXPECT_EQ(m.screen().attribute(), 7);
        EXPECT_EQ(m.screen().cursorY(), 1);
    });
}

// A file of the given bytes in a fresh folder.
struct ArtFile {
    // Declared before dir and path because members are initialised in this order and each of those
    // is made from the one before.
    ScratchDir scratch{ScratchDir::Stay};
    fs::path dir = scratch.root;
    fs::path path;
    explicit ArtFile(const std::string& bytes, const char* name = "ART.ANS") : path(dir / name) {
        // Binary mode keeps CR, LF and Ctrl-Z as given. The stream is a temporary, closed at the
        // end of this statement, so the file is complete before anything opens it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

// Shows the file and answers the chunks as the writers got them (seen by textFilter).
std::vector<std::string> chunksOf(HeadlessMachine& m, const std::string& bytes, EmulationMode kind,
                                  EmulationMode emulation, std::string* sent = nullptr) {
    ArtFile file(bytes);
    std::vector<std::string> chunks;
    runDoorProgram(m, [&] {
        // The same emulation as the file's kind, or a plain file, is needed here: other pairs are
        // refused and the check for Ok below fails.
        openDoor(emulation, 2400);
        // Returns the text unchanged, so listening in does not alter what is drawn or sent.
        door().textFilter = [&](const std::string& t) {
            chunks.push_back(t);
            return t;
        };
        displayFile(file.path.string(), kind);
        EXPECT_EQ(door().result, ResultCode::Ok);
        // The pointer may be null, for tests that look only at the chunks or the local screen.
        if (sent) *sent = fakeChannel().sent;
    });
    return chunks;
}

// Line ends are not part of a chunk: "ab\r\ncd\r\n" gives 2 and 2.
std::vector<size_t> sizes(const std::vector<std::string>& chunks) {
    std::vector<size_t> out;
    for (const auto& c : chunks) out.push_back(c.size());
    return out;
}

TEST(DisplayFile, Chunks) {
    // Longer than the 255 characters one chunk can hold, so it must come out as 255 and 45.
    const std::string line300(300, 'x');
    std::string escAt230 = line300;
    // Index 229 is the 230th character, so 229 characters stay in the first chunk and the sequence
    // opens the next one, which has the other 71.
    escAt230.replace(229, 2, "\x1b[");
    // Exactly one full chunk with no line end. Its last 26 characters are held back from the first
    // chunk, and no further input follows to bring them out, so the end of the file has to.
    std::string finalLong(255, 'y');
    finalLong.replace(229, 2, "\x1b[");
    std::string escAtTheEdge(300, 'z');
    escAtTheEdge[254] = '\x1b';  // its "[" is beyond the chunk: not a sequence start there
    escAtTheEdge[255] = '[';
    // A record with a comment has an extra block in front of it, which must be kept off the screen
    // and the line too.
    Fields withComments;
    withComments.comments = {"drawn in 1996"};
    const std::string trailer = saucefixture::trailer(Fields{});
    struct Case {
        const char* name;
        std::string bytes;
        EmulationMode kind;
        std::vector<size_t> sizes;
        std::optional<std::string> sent;  // none when the bytes themselves
    };
    // Whether the text before the first Ctrl-Z has a CR decides how LF is read. With one, only a
    // CR and LF together end a line; with none, each LF does, and the caller gets CR LF for it. So
    // "ab\ncd\n\nef" gives 2, 2, 0, 2, the 0 being the empty line. A line end at the very end of
    // the file adds no empty chunk, but a file with no text still gives one.
    const Case cases[] = {
        {"lines ended by CR LF", "ab\r\ncd\r\n", EmulationMode::Ansi, {2, 2}, {}},
        {"LF CR ends a line too", "ab\n\rcd", EmulationMode::Ansi, {2, 2}, "ab\r\ncd"},
        {"a last line without a line end", "ab\r\ncd", EmulationMode::Ansi, {2, 2}, {}},
        {"LF alone is a character in art with CRs", "ab\ncd\r\n", EmulationMode::Ansi, {5}, {}},
        {"300 characters: 255 then 45", line300 + "\r\n", EmulationMode::Ansi, {255, 45}, {}},
        {"ESC [ at 230 goes to the next chunk", escAt230 + "\r\n", EmulationMode::Ansi, {229, 71}, {}},
        {"the carry is shown after the end", finalLong, EmulationMode::Ansi, {229, 26}, {}},
        {"ESC whose [ is past the chunk cuts nothing", escAtTheEdge, EmulationMode::Ansi, {255, 45}, {}},
        {"plain cuts nothing", escAt230, EmulationMode::Plain, {255, 45}, {}},
        {"an empty file is one empty chunk", "", EmulationMode::Ansi, {0}, {}},
        {"the text ends at the first Ctrl-Z", "a\r\nb\x1a" "c\r\n", EmulationMode::Ansi, {1, 1}, "a\r\nb"},
        {"a lone Ctrl-Z", "\x1a", EmulationMode::Ansi, {0}, ""},
        {"a trailer is neither shown nor sent", "ab\r\n" + trailer, EmulationMode::Ansi, {2}, "ab\r\n"},
        {"converted art: each LF a line end, CR LF to the caller", "ab\ncd\n\nef", EmulationMode::Ansi,
         {2, 2, 0, 2}, "ab\r\ncd\r\n\r\nef"},
        {"converted art with a trailer", "ab\ncd\n" + saucefixture::trailer(withComments), EmulationMode::Ansi,
         {2, 2}, "ab\r\ncd\r\n"},
        {"a CR after the Ctrl-Z does not count", "ab\ncd\x1a\r\n", EmulationMode::Ansi, {2, 2}, "ab\r\ncd"},
        {"a long converted line", line300 + "\n", EmulationMode::Ansi, {255, 45}, line300 + "\r\n"},
        {"plain converted text", "ab\ncd", EmulationMode::Plain, {2, 2}, "ab\r\ncd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        std::string sent;
        // A plain file may be shown in an ANSI door, so those cases use one; ANSI art needs a door
        // in its own emulation.
        auto chunks = chunksOf(m, c.bytes, c.kind, c.kind == EmulationMode::Plain ? EmulationMode::Ansi : c.kind, &sent);
        EXPECT_EQ(sizes(chunks), c.sizes);
        EXPECT_EQ(sent, c.sent.value_or(c.bytes));
    }
}

// AVATAR art has to be read command by command before line ends and the Ctrl-Z are looked for,
// because the number bytes of a command can have the values 13, 10 and 26.
TEST(DisplayFile, AvatarChunks) {
    std::string escAt230(300, 'x');
    // Here 22 and 8 stand where the ANSI test has ESC and "[", at the 230th character, and the cut
    // falls in front of them in the same way.
    escAt230.replace(229, 2, "\x16\x08");
    std::string notACommand(300, 'x');
    // 9 is one above the highest command number, so the 22 is only a glyph and the chunk is filled
    // up to 255.
    notACommand.replace(229, 2, "\x16\x09");
    // The literal is split after \x1a because "a" and "b" are hex digits and would be read as part
    // of the escape.
    const std::string repeat26 = "\x19*\x1a" "ab\r\n";  // 26 asterisks
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<size_t> sizes;
        std::optional<std::string> sent;
    };
    // In the first case the chunk is "ab", the four bytes of the position and "cd", 8 in all.
    // Unlike ANSI art, a file with LF and no CR is not treated as converted: "ab\ncd" stays one
    // chunk of 5 and is sent unchanged.
    const Case cases[] = {
        {"a position of row 13 column 10 is no line end", "ab\x16\x08\r\ncd\r\n", {8}, {}},
        {"22 and a command byte go to the next chunk", escAt230, {229, 71}, {}},
        {"22 with a byte above 8 cuts nothing", notACommand, {255, 45}, {}},
        {"a 26 as a count is no end; the trailer is", repeat26 + saucefixture::trailer(Fields{}), {5}, repeat26},
        {"LF alone stays a character", "ab\ncd", {5}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine m;
        std::string sent;
        EXPECT_EQ(sizes(chunksOf(m, c.bytes, EmulationMode::Avatar, EmulationMode::Avatar, &sent)), c.sizes);
        EXPECT_EQ(sent, c.sent.value_or(c.bytes));
    }
}

TEST(DisplayFile, BothScreens) {
    HeadlessMachine m;
    std::string sent;
    // The reset before "next" gives it 07 where "top" has 1E. The position on the last line jumps
    // over rows 4 to 19, and "far" fills columns 70 to 72.
    const std::string art = esc("1;33;44m") + "top\r\n" + esc("0m") + "next\r\n\r\n" + esc("20;70H") + "far";
    chunksOf(m, art, EmulationMode::Ansi, EmulationMode::Ansi, &sent);
    const platform::Screen& s = m.screen();
    EXPECT_EQ(platform::dumpText(s), dumpWith({{1, "top"}, {2, "next"}, {20, std::string(69, ' ') + "far"}}));
    EXPECT_EQ(attributesOf(s, 1, 1, 3), "1E 1E 1E");
    EXPECT_EQ(attributesOf(s, 2, 1, 1), "07");
    EXPECT_EQ(s.cursorX(), 73) << "no line end after the last line";
    EXPECT_EQ(sent, art);
}

TEST(DisplayFile, ConvertedArtAndItsTrailerOnTheLocalScreen) {
    Fields f;
    // Text that would be seen in the dump below if any of the record were drawn.
    f.title = "SHOULD NOT SHOW";
    // The record with its Ctrl-Z, and without one as some drawing programs leave it.
    for (const std::string& trailer : {saucefixture::trailer(f), saucefixture::trailer(f).substr(1)}) {
        SCOPED_TRACE(trailer.size());
        HeadlessMachine m;
        std::string sent;
        // The two blanks before "next" show that a lone LF also returns to column 1: without the
        // return they would start at column 4, behind "top".
        chunksOf(m, esc("1;33m") + "top\n  next\n" + trailer, EmulationMode::Ansi, EmulationMode::Ansi, &sent);
        const platform::Screen& s = m.screen();
        // The dump ends each of the 25 rows with a newline: two rows with text and 23 empty ones.
        EXPECT_EQ(platform::dumpText(s), "top\n  next\n" + std::string(23, '\n'));
        EXPECT_EQ(s.cursorX(), 1);
        EXPECT_EQ(s.cursorY(), 3);
        EXPECT_EQ(sent, esc("1;33m") + "top\r\n  next\r\n");
    }
}

// The flag in the trailer changes how the local screen shows the blink bit, not the bytes stored
// or sent, so it has to be set and cleared with each file.
TEST(DisplayFile, ArtDrawnWithIceColoursShowsSoLocallyOnly) {
    Fields ice;
    // The lowest flag bit is the one that asks for bright backgrounds in place of blinking.
    ice.flags = 1;
    // Blink is 80, the red background 40 and the starting foreground 7, together C7.
    const std::string art = esc("5;41m") + "hot";
    ArtFile iceArt(art + saucefixture::trailer(ice), "ICE.ANS");
    std::ofstream(iceArt.dir / "PLAIN.ANS", std::ios::binary) << art + saucefixture::trailer(Fields{});
    HeadlessMachine m;
    runDoorProgram(m, [&] {
        openDoor(EmulationMode::Ansi, 2400);
        displayFile(iceArt.path.string(), EmulationMode::Ansi);
        EXPECT_EQ(fakeChannel().sent, art) << "the caller's terminal decides";
        EXPECT_EQ(attributesOf(m.screen(), 1, 1, 1), "C7");
        EXPECT_TRUE(m.screen().brightBackgrounds());
        clearScreen();
        EXPECT_FALSE(m.screen().brightBackgrounds()) << "the door's own screens blink as set";
        // Shown again so that the flag is on just before the plain file; otherwise the last check
        // would pass on what clearScreen left.
        displayFile(iceArt.path.string(), EmulationMode::Ansi);
        displayFile((iceArt.dir / "PLAIN.ANS").string(), EmulationMode::Ansi);
        EXPECT_FALSE(m.screen().brightBackgrounds()) << "a file without the flag";
    });
}

// Real art with a trailer, converted art and iCE art: the door's local screen shows the
// picture anstype shows, and the caller gets the text before the Ctrl-Z, CR LF for each
// LF of converted art.
TEST(DisplayFile, RealArtShowsLocallyAsAnstypeShowsIt) {
    // Counts the files really compared, as a sample named in the golden folder may have no art to
    // read here.
    int shown = 0;
    for (const std::string& name : realart::sampleNames(realart::todayGoldenDir())) {
        SCOPED_TRACE(name);
        std::string art;
        if (!realart::readFile(realart::artPath(name), art)) continue;
        realart::Rendered anstype(art);
        HeadlessMachine m;
        std::string sent;
        chunksOf(m, art, EmulationMode::Ansi, EmulationMode::Ansi, &sent);
        EXPECT_EQ(platform::dumpText(m.screen()), platform::dumpText(anstype.screen));
        EXPECT_EQ(platform::dumpAttributes(m.screen()), platform::dumpAttributes(anstype.screen));
        EXPECT_EQ(m.screen().brightBackgrounds(), anstype.screen.brightBackgrounds());
        platform::ArtText text = platform::measureArtText(art);
        // The expected bytes end where the text does, so neither the Ctrl-Z nor the trailer is
        // among them.
        std::string want = art.substr(0, text.length);
        // The step of 2 passes the CR just put in and the LF it pushed along. In "a\nb" the LF is
        // found at 1, moves to 2, and the search goes on from 3; a step of 1 would find the same
        // LF without end.
        if (text.converted)
            for (std::size_t at = 0; (at = want.find('\n', at)) != std::string::npos; at += 2) want.insert(at, "\r");
        EXPECT_EQ(sent, want);
        ++shown;
    }
    // Reported as skipped, since a pass would claim a comparison that never took place.
    if (shown == 0) GTEST_SKIP() << "no shared art";
}

TEST(DisplayFile, LongLineCutAtASequenceIsDrawnWhole) {
    // The sequence at 230 would be cut by a plain split at 255; drawn whole it colours "B".
    std::string line(228, 'A');
    // On a screen of 80 columns the 228 A's fill two rows and 68 columns of the third. The first
    // 12 B's complete that row and the other 58 go to the fourth.
    line += esc("1;32m") + std::string(70, 'B');
    HeadlessMachine m;
    chunksOf(m, line + "\r\n", EmulationMode::Ansi, EmulationMode::Ansi);
    const platform::Screen& s = m.screen();
    // Nothing is shown twice.
    EXPECT_EQ(platform::dumpText(s), dumpWith({{1, std::string(80, 'A')},
                                      {2, std::string(80, 'A')},
                                      {3, std::string(68, 'A') + std::string(12, 'B')},
                                      {4, std::string(58, 'B')}}));
    // The colour changes exactly between the last A and the first B: 0A is green, 2, with bold, 8.
    EXPECT_EQ(attributesOf(s, 3, 68, 69), "07 0A");
    EXPECT_EQ(s.cursorX(), 1);
    // The row after the fourth, reached by the file's one line end, which is written after the
    // last chunk only.
    EXPECT_EQ(s.cursorY(), 5);
}

// Colours and the saved position belong to the door and not to one file or call: the first file
// turns bold on and saves the cursor, and the second relies on both.
TEST(DisplayFile, StateCarriesOverFromFileToFile) {
    ArtFile first(esc("1m") + esc("s"), "ONE.ANS");
    HeadlessMachine m;
    runDoorProgram(m, [&] {
        openDoor(EmulationMode::Ansi);
        // Placed by the writer, saved by the first file and restored by the second, so the "r"
        // must land on row 3, column 9.
        writeAnsiText(esc("3;9H"), 0);
        displayFile(first.path.string(), EmulationMode::Ansi);
        std::ofstream(first.dir / "TWO.ANS", std::ios::binary) << esc("31m") + esc("u") + "r";
        displayFile((first.dir / "two.ans").string(), EmulationMode::Ansi);  // found in any letter case
        EXPECT_EQ(platform::rowText(m.screen(), 3), "        r");
        // Red from the second file is 4 and bold from the first adds 8.
        EXPECT_EQ(attributesOf(m.screen(), 3, 9, 9), "0C");
    });
}

TEST(DisplayFile, RefusalsAndStops) {
    HeadlessMachine m;
    ArtFile file("one\r\ntwo\r\nthree\r\n");
    runDoorProgram(m, [&] {
        openDoor(EmulationMode::Ansi, 2400);
        displayFile((file.dir / "MISSING.ANS").string(), EmulationMode::Ansi);
        EXPECT_EQ(door().result, ResultCode::FileNotOpened);
        // A directory can exist at the path and still have no bytes to show, so it must be
        // answered like a missing file.
        displayFile(file.dir.string(), EmulationMode::Ansi);
        EXPECT_EQ(door().result, ResultCode::FileNotOpened) << "a directory";
        EXPECT_EQ(fakeChannel().sent, "");

        // The file is there and readable, so only the emulation can be the reason for this
        // refusal, and nothing of it may reach either screen.
        displayFile(file.path.string(), EmulationMode::Avatar);
        EXPECT_EQ(door().result, ResultCode::WrongEmulation);
        EXPECT_EQ(fakeChannel().sent, "");
        EXPECT_EQ(platform::rowText(m.screen(), 1), "");

        // The carrier goes while the first line is shown: nothing after it.
        door().textFilter = [](const std::string& t) {
            // The filter runs while a line is on its way out. That line and its line end are still
            // sent, and the loss is noticed before the next one.
            callerLink().online = false;
            return t;
        };
        // Comes last because the door has no caller from here on.
        showFile(file.path.string());
        EXPECT_EQ(fakeChannel().sent, "one\r\n");
        EXPECT_EQ(platform::rowText(m.screen(), 2), "");
    });
}

TEST(DisplayFile, PlainGoesThroughWriteLine) {
    HeadlessMachine m;
    std::string sent;
    const std::string art = esc("1;33m") + "x\r\n";
    // The door is plain as well, so the escape sequence is just text: the caller gets its bytes as
    // they are, and the local screen draws the ESC as an arrow.
    chunksOf(m, art, EmulationMode::Plain, EmulationMode::Plain, &sent);
    EXPECT_EQ(sent, art);
    EXPECT_EQ(platform::rowText(m.screen(), 1), "←[1;33mx") << "no interpreter for plain text";
}

}  // namespace
