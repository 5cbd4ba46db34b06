// anstype --png as a user runs it: the PNG read back with libpng, every pixel held against
// the cells that the screen holds for the same bytes and the glyph's dots in the font.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AnsiConsole.h"
#include "ArtText.h"
#include "KitPaths.h"
#include "PcColours.h"
#include "PcFont.h"
#include "SauceFixture.h"
#include "ScratchDir.h"
#include "Screen.h"

namespace {

using platform::Cell;
using platform::Screen;

// What one run gave back. status stays -1 until the run has been waited for; after that it is the
// exit code, or 128 plus the signal number when a signal ended the run, so a crash can't pass for
// an ordinary failure.
struct Outcome {
    int status = -1;
    std::string err;
};

// anstype with args; stderr kept. fileSizeLimit > 0 stands in for a full disk.
Outcome anstype(const std::vector<std::string>& args, rlim_t fileSizeLimit = 0, pid_t* started = nullptr) {
    // The file carries this process's id, so test processes running side by side keep apart, and
    // it lies in the temporary folder because several tests compare the whole listing of their
    // working folder.
    std::string errFile = std::filesystem::temp_directory_path() / ("picture-err." + std::to_string(getpid()));
    std::string bin = kitpaths::bin() + "/anstype";
    pid_t pid = fork();
    if (pid == 0) {
        // The child has no way to report but its exit status.
        if (!freopen(errFile.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
        // An ignored signal stays ignored across execv, so a write past the limit fails with EFBIG
        // ("File too large") instead of killing the program. The limit holds for stderr's file
        // too, so it must leave room for the message itself.
        if (fileSizeLimit) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit r{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &r);
        }
        // argv holds pointers into bin and args, not copies; both live until execv replaces the
        // process. execv needs the null pointer at the end, and it does not write to the strings,
        // which makes the const_cast harmless.
        std::vector<char*> argv{bin.data()};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    Outcome run;
    // With started given, the child is still running on return: status stays -1, err stays empty,
    // and the caller must do the waitpid.
    if (started) {
        *started = pid;
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.err = ScratchDir::read(errFile);
    std::remove(errFile.c_str());
    return run;
}

// A decoded picture: three bytes a pixel, rows from the top with no padding between them. at()
// does not check its arguments, so callers stay within width and height; in a picture 640 wide,
// pixel (2, 1) starts at byte (640 + 2) * 3 = 1926.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    platform::Rgb at(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

bool readPng(const std::string& path, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // The format must be set between the two libpng calls: PNG_IMAGE_SIZE is worked out from it,
    // and the final read converts to it whatever the file holds. The row stride of 0 passed below
    // means rows packed tightly, which is what Image::at counts on.
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

using Row = std::vector<Cell>;

// The screen's cells for the art text of bytes, every row that scrolled off and then the
// screen's own, rows of them in all.
struct Transcript : platform::ScreenObserver {
    std::vector<Row> rows;
    void screenChanged() override {}
    void lineLeft(int) override {}
    void bellRung() override {}
    // rowScrolledOff gets a bare pointer, so the width has to be known here and must equal the
    // screen's, or the copy would read too little or too much.
    int cols = Screen::Cols;
    void rowScrolledOff(const Cell* cells) override { rows.emplace_back(cells, cells + cols); }
};

// Draws the bytes in this process to get the reference cells. Only the first text.length bytes are
// typed. For tall(600) the cursor ends on row 601, so 576 rows arrive through the observer and the
// last 25 are read from the screen. The observer has to be set before typing, or the rows that
// scroll off are lost.
std::vector<Row> cellsOf(const std::string& bytes, size_t rows, int cols = Screen::Cols) {
    Screen screen(cols);
    Transcript t;
    t.cols = cols;
    screen.setObserver(&t);
    platform::AnsiConsole console(screen);
    platform::ArtText text = platform::measureArtText(bytes);
    platform::typeArtText(console, std::string_view(bytes).substr(0, text.length), text.converted);
    // Tops up with screen rows, blank ones included, until rows is reached. The result is shorter
    // or longer than rows when the caller's count doesn't fit the art, so callers compare the size
    // first.
    for (int r = 1; t.rows.size() < rows && r <= Screen::Rows; ++r) {
        Row row;
        for (int c = 1; c <= cols; ++c) row.push_back(screen.cell(c, r));
        t.rows.push_back(row);
    }
    return t.rows;
}

// Loads each face once for the whole run and hands out a reference to that static copy. A failed
// load is still marked as loaded, so it is reported once and not again for each row of dots.
const platform::PcFont& font(platform::PcFontName name) {
    static std::array<platform::PcFont, 2> fonts;
    static std::array<bool, 2> loaded{};
    int i = name == platform::PcFontName::Ega ? 1 : 0;
    if (!loaded[i]) {
        std::string why;
        if (!platform::loadPcFont(platform::pcFontFile(name), fonts[i], why)) ADD_FAILURE() << why;
        fonts[i].drawAll();
        loaded[i] = true;
    }
    return fonts[i];
}

// How a picture should be drawn. The defaults are those of art with no record and no options, so a
// case names only what differs; designated initialisers must keep the order of these fields.
struct Look {
    int cellWidth = 8, scale = 1;
    bool aspect = false, ice = false;
    platform::PcFontName font = platform::PcFontName::Vga;
};

bool sameRgb(platform::Rgb a, platform::Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Row y of dots (before any stretch) as the cells and the font say, at the scale.
std::vector<platform::Rgb> expectedDots(const std::vector<Row>& cells, const Look& look, int y) {
    // Dot row 17 of a 16-dot font, for example, is row 1 of the glyphs in the second row of cells.
    // y must lie inside the cells, as nothing here checks it.
    const platform::PcFont& f = font(look.font);
    const Row& row = cells[static_cast<size_t>(y / f.height)];
    const int glyphRow = y % f.height;
    std::vector<platform::Rgb> dots;
    for (const Cell& cell : row) {
        uint8_t bits = f.rows[cell.ch][glyphRow];
        uint8_t fg = cell.attr & 0x0F;
        // With iCE the top bit of the attribute belongs to the background; without it that bit is
        // blink and is left out. Attribute C6 has background 12 (bright red) with iCE and 4 (red)
        // without.
        uint8_t bg = look.ice ? cell.attr >> 4 : (cell.attr >> 4) & 7;
        for (int x = 0; x < look.cellWidth; ++x) {
            // Bit 7 is the leftmost dot. A ninth dot repeats the eighth for codes C0 to DF, which
            // joins line art such as C4 across cells; for other codes it is background, so the
            // shades B0 to B2 show a gap.
            bool on = x < 8 ? (bits & (0x80 >> x)) != 0 : (cell.ch >= 0xC0 && cell.ch <= 0xDF && (bits & 1));
            for (int k = 0; k < look.scale; ++k) dots.push_back(platform::VgaPalette[on ? fg : bg]);
        }
    }
    return dots;
}

// dots must be at least as long as the picture is wide; compare makes sure of it by checking the
// size first. firstDiff is written only when a pixel differs.
bool rowIs(const Image& image, int y, const std::vector<platform::Rgb>& dots, int* firstDiff = nullptr) {
    for (int x = 0; x < image.width; ++x)
        if (!sameRgb(image.at(x, y), dots[static_cast<size_t>(x)])) {
            if (firstDiff) *firstDiff = x;
            return false;
        }
    return true;
}

// Every pixel of the picture against the cells; "" when all hold.
std::string compare(const Image& image, const std::vector<Row>& cells, const Look& look) {
    const platform::PcFont& f = font(look.font);
    const int dotRows = static_cast<int>(cells.size()) * f.height;
    const int width = static_cast<int>(cells.front().size()) * look.cellWidth * look.scale;
    // The stretch is 27/20, or 1.35, rounded to the nearest row: 31 rows of 16 dots are 496 rows,
    // and (496 * 27 + 10) / 20 gives 670. Scale multiplies the result afterwards.
    const int stretched = look.aspect ? (dotRows * 27 + 10) / 20 : dotRows;
    if (image.width != width || image.height != stretched * look.scale)
        return "size " + std::to_string(image.width) + "x" + std::to_string(image.height) + ", wanted " +
               std::to_string(width) + "x" + std::to_string(stretched * look.scale);
    // Unstretched, each row of dots is scale rows of pixels. Stretched, each row of pixels is
    // one of the two rows of dots nearest to where it stands, in order, and none is left out.
    int next = 0;
    for (int y = 0; y < image.height; ++y) {
        int at = y / look.scale;
        // Undoes the stretch, rounding down: stretched row 4 gives 80 / 27 = 2, so dot row 2 or 3
        // may stand there.
        int from = look.aspect ? at * 20 / 27 : at;
        int diff = 0;
        int found = -1;
        // next is the first dot row not shown yet. A pixel row may repeat the one before it (next
        // - 1) or move on by one (next), but not skip or go back. If both candidates match, as two
        // equal rows do, the later one is taken.
        for (int source : {from, from + 1})
            if (source >= next - 1 && source <= next && source < dotRows && rowIs(image, y, expectedDots(cells, look, source)))
                found = source;
        if (found < 0) {
            // Compares once more, only to find where the row goes wrong. diff stays 0 if the dots
            // do match but the row stands out of order, so a report of x 0 can mean either.
            rowIs(image, y, expectedDots(cells, look, std::min(from, dotRows - 1)), &diff);
            // Turns the pixel into a cell: with 9 dots at scale 3 a cell is 27 pixels wide, so x
            // 60 lies in column 2, reported as cell 3.
            int col = diff / (look.cellWidth * look.scale);
            const Cell& c = cells[static_cast<size_t>(std::min(from, dotRows - 1) / f.height)][static_cast<size_t>(col)];
            char where[160];
            std::snprintf(where, sizeof where, "pixel row %d (dot row %d, cell row %d) differs at x %d: cell %d holds %02X attr %02X",
                          y, from, from / f.height + 1, diff, col + 1, c.ch, c.attr);
            return where;
        }
        next = found + 1;
    }
    // Repeats are allowed above, so a picture could have the right height and still stop short of
    // the last dot row; this catches it.
    if (next != dotRows) return "the picture ends at dot row " + std::to_string(next) + " of " + std::to_string(dotRows);
    return "";
}

// Builds the record that follows the art. As the cases use flags, bit 0 asks for iCE colours, 2 <<
// 1 for 9-dot cells and 1 << 3 for the aspect stretch.
std::string sauce(uint8_t flags, const std::string& fontName = "IBM VGA", uint16_t width = 80) {
    saucefixture::Fields f;
    f.flags = flags;
    f.font = fontName;
    f.width = width;
    return saucefixture::trailer(f);
}

// Each line ends in CR LF, so the cursor rests one row below the last: lines + 1 rows in all. The
// colours run from 31 to 37, which leaves out black on black.
std::string tall(int lines) {
    std::string s;
    for (int i = 1; i <= lines; ++i) s += "\x1b[" + std::to_string(31 + i % 7) + "mline " + std::to_string(i) + "\r\n";
    return s;
}

// The 0 at the start of each group drops the intensity that the group before it turned on. Every
// pair of colours is drawn in normal text and then bright, as a full and a lower half block; eight
// lines and the cursor's row make 9 rows.
std::string everyColour() {
    std::string s;
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 8; ++fg)
            s += "\x1b[0;" + std::to_string(30 + fg) + ";" + std::to_string(40 + bg) + "mAb\x1b[1m\xdb\xdc";
        s += "\r\n";
    }
    return s;
}

// Rows as wide as the screen, each cell's colour its column's: a row that wrapped early or
// was cut shows.
std::string wide(int cols, int rows) {
    // There are no line ends: each row relies on the wrap after its last column. The last row
    // wraps too, so 30 rows of text make a picture of 31.
    std::string s;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) s += "\x1b[" + std::to_string(30 + c % 8) + ";" + std::to_string(40 + r % 8) + "m" + char('A' + c % 26);
    return s;
}

// args come on top of --png and -o. rows counts down to the lowest row the cursor reached, written
// or not, and cols is the width the picture should have.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> args;
    size_t rows;  // rows of cells the picture holds
    Look look;
    int cols = Screen::Cols;
};

TEST(PictureTest, EveryCellOfThePictureIsTheScreensCellInTheFontsDots) {
    const std::string lineArt = "\xda\xc4\xc2\xc4\xbf \xdb\xdb\xb0\xb1\xb2 \xc9\xcd\xcb\xbb AM\r\n\xc0\xc4\xc1\xc4\xd9 \xdf\xdc\xdd\xde";
    // Worth attribute C6 and then 94 with blink set, so the same bytes tell iCE (bright
    // backgrounds) from blink (plain ones).
    const std::string blink = "\x1b[0;5;41;33mHOT\x1b[0;44mCOOL\x1b[0m\r\n";
    const std::vector<Case> cases = {
        {"plain text", "Hello, world\r\nsecond line", {}, 2, {}},
        {"every colour", everyColour(), {}, 9, {}},
        {"the cursor's lowest row ends it", "top\x1b[12;40Hx\x1b[1;1Hback up\x1b[5B", {}, 12, {}},
        {"a cursor moved down without writing", "a\x1b[20B", {}, 21, {}},
        {"blink without iCE shows its text", blink + sauce(0), {}, 2, {}},
        {"iCE from the record", blink + sauce(1), {}, 2, {.ice = true}},
        {"--no-ice over the record", blink + sauce(1), {"--no-ice"}, 2, {}},
        {"--ice", blink, {"--ice"}, 2, {.ice = true}},
        {"9-dot line art from the record", lineArt + sauce(2 << 1), {}, 2, {.cellWidth = 9}},
        {"--font-width 9", lineArt, {"--font-width", "9"}, 2, {.cellWidth = 9}},
        {"--font-width 8 over the record", lineArt + sauce(2 << 1), {"--font-width", "8"}, 2, {}},
        {"a tall file, past the rows the screen keeps", tall(600), {}, 601, {}},
        {"--scale 2", everyColour(), {"--scale", "2"}, 9, {.scale = 2}},
        {"--scale 3, 9 dots", lineArt, {"--scale", "3", "--font-width", "9"}, 2, {.cellWidth = 9, .scale = 3}},
        {"aspect from the record", tall(30) + sauce(1 << 3), {}, 31, {.aspect = true}},
        {"--aspect at scale 2", everyColour(), {"--aspect", "--scale", "2"}, 9, {.scale = 2, .aspect = true}},
        {"--no-aspect over the record", lineArt + sauce(1 << 3), {"--no-aspect"}, 2, {}},
        {"the EGA face from the record", lineArt + sauce(0, "IBM EGA"), {}, 2, {.font = platform::PcFontName::Ega}},
        {"converted art: LF as a line end", "one\ntwo\nthree\n", {}, 4, {}},
        {"160 columns from the record", wide(160, 30) + sauce(0, "IBM VGA", 160), {}, 31, {}, 160},
        {"--columns 132, 9 dots", wide(132, 3), {"--columns", "132", "--font-width", "9"}, 4, {.cellWidth = 9}, 132},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir::write("ART.ANS", c.bytes);
        std::vector<std::string> args = {"--png", "-o", "out.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("ART.ANS");
        Outcome run = anstype(args);
        // These stop the test instead of going on: out.png is shared by the cases, so after a
        // failed run the picture of the case before would be compared.
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        Image image;
        ASSERT_TRUE(readPng("out.png", image));
        std::vector<Row> cells = cellsOf(c.bytes, c.rows, c.cols);
        // Also guards compare, which takes the width from the first row and so needs at least one.
        ASSERT_EQ(cells.size(), c.rows);
        EXPECT_EQ(compare(image, cells, c.look), "");
    }
}

TEST(PictureTest, TheFontsGlyphsAreThePCsDots) {
    const platform::PcFont& vga = font(platform::PcFontName::Vga);
    const platform::PcFont& ega = font(platform::PcFontName::Ega);
    EXPECT_EQ(vga.height, 16);
    EXPECT_EQ(ega.height, 14);
    for (const platform::PcFont* f : {&vga, &ega}) {
        for (int y = 0; y < f->height; ++y) {
            EXPECT_EQ(f->rows[0xDB][y], 0xFF) << "full block, row " << y;
            // The half blocks split the cell between them (the VGA's lower one is the taller).
            EXPECT_EQ(f->rows[0xDC][y] ^ f->rows[0xDF][y], 0xFF) << "half blocks, row " << y;
            EXPECT_EQ(f->rows[0xDD][y], 0xF0) << "left half, row " << y;
            // Only rows from the middle down are really tested; above it the value is compared
            // with itself, because the lower half block may begin higher than the middle.
            EXPECT_EQ(f->rows[0xDC][y], y >= f->height / 2 ? 0xFF : f->rows[0xDC][y]) << "lower half, row " << y;
            for (int blank : {0x00, 0x20, 0xFF}) EXPECT_EQ(f->rows[blank][y], 0) << blank;
        }
        // Every other glyph is a picture of its own: a code page mapped wrongly gives blanks or repeats.
        std::vector<std::array<uint8_t, 16>> seen;
        for (int code = 0; code < 256; ++code) {
            // These three are blank by right, as checked above, and would count as repeats of each
            // other.
            if (code == 0 || code == 0x20 || code == 0xFF) continue;
            EXPECT_NE(f->rows[code], (std::array<uint8_t, 16>{})) << "code " << code << " is blank";
            for (const auto& other : seen) EXPECT_NE(f->rows[code], other) << "code " << code << " repeats";
            seen.push_back(f->rows[code]);
        }
    }
    platform::PcFont none;
    std::string why;
    EXPECT_FALSE(platform::loadPcFont("/nonexistent/Px_IBM_VGA8.ttf", none, why));
    EXPECT_NE(why.find("/nonexistent/Px_IBM_VGA8.ttf: No such file or directory"), std::string::npos) << why;
}

TEST(PictureTest, FontNames) {
    struct {
        const char* name;
        platform::PcFontName face;
        bool known;
    } cases[] = {{"", platform::PcFontName::Vga, true},        {"IBM VGA", platform::PcFontName::Vga, true},
                 {"IBM VGA 437", platform::PcFontName::Vga, true}, {"IBM EGA", platform::PcFontName::Ega, true},
                 {"Amiga Topaz 1", platform::PcFontName::Vga, false}, {"IBM VGA50", platform::PcFontName::Vga, false}};
    for (const auto& c : cases) {
        // Starts as the opposite of what is expected, so a call that never sets known fails.
        bool known = !c.known;
        EXPECT_EQ(platform::pcFontNamed(c.name, known), c.face) << c.name;
        EXPECT_EQ(known, c.known) << c.name;
    }
    ScratchDir dir;
    ScratchDir::write("AMIGA.ANS", "hi\r\n" + sauce(0, "Amiga Topaz 1"));
    // An unknown font is a remark and not a fault: status 0, and the picture is still drawn, in
    // the VGA face.
    Outcome run = anstype({"--png", "AMIGA.ANS"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "anstype: AMIGA.ANS: no font \"Amiga Topaz 1\" here; drawn in IBM VGA\n");
    Image image;
    ASSERT_TRUE(readPng("AMIGA.ANS.png", image));
    EXPECT_EQ(compare(image, cellsOf("hi\r\n", 2), {}), "");
}

// Beside each file, named as it is with .png added; a file that cannot be read is named and
// the others are still drawn.
TEST(PictureTest, EachFileGetsItsPictureBesideIt) {
    ScratchDir dir;
    std::filesystem::create_directory("art");
    ScratchDir::write("art/ONE.ANS", "one\r\n");
    ScratchDir::write("TWO.ans", "two\r\n");
    // The missing file stands in the middle, so the picture of TWO.ans proves that the run went on
    // after the fault, while the status still tells of it.
    Outcome run = anstype({"--png", "art/ONE.ANS", "MISSING.ANS", "TWO.ans"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "anstype: MISSING.ANS: No such file or directory\n");
    EXPECT_EQ(ScratchDir::tree(), "TWO.ans TWO.ans.png art/ art/ONE.ANS art/ONE.ANS.png");
    Image image;
    ASSERT_TRUE(readPng("TWO.ans.png", image));
    EXPECT_EQ(compare(image, cellsOf("two\r\n", 2), {}), "");
}

TEST(PictureTest, AnOutputThatCannotBeWrittenIsNamedAndNothingIsLeft) {
    ScratchDir dir;
    ScratchDir::write("ART.ANS", tall(300));
    // An older picture under the output name must outlive a failed write, so its content is
    // checked after every case.
    ScratchDir::write("old.png", "the user's own");
    std::filesystem::create_directory("pics");
    struct {
        const char* name;
        std::string output;
        rlim_t limit;
        std::string err;
    } cases[] = {
        {"no such folder", "gone/out.png", 0, "anstype: gone/out.png: No such file or directory\n"},
        {"a file where a folder should be", "ART.ANS/out.png", 0, "anstype: ART.ANS/out.png: Not a directory\n"},
        {"a folder under the name", "pics", 0, "anstype: pics: is a folder, not a file\n"},
        {"the disk fills up", "old.png", 2000, "anstype: old.png: File too large\n"},
    };
    // The cases share one folder, and the listing after each must equal the one at the start: no
    // picture, no temporary file and no new folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = anstype({"--png", "-o", c.output, "ART.ANS"}, c.limit);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(ScratchDir::tree(), "ART.ANS old.png pics/");
        EXPECT_EQ(ScratchDir::read("old.png"), "the user's own");
    }
}

// Taller than the million rows that libpng takes from outside by default.
TEST(PictureTest, TallArtMakesATallPicture) {
    ScratchDir dir;
    ScratchDir::write("TALL.ANS", tall(70000));
    Outcome run = anstype({"--png", "TALL.ANS"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string png = ScratchDir::read("TALL.ANS.png");
    // A PNG opens with an 8-byte signature, then a 4-byte length, the type IHDR at 12, the width
    // at 16 and the height at 20, so 24 bytes are needed before anything is read.
    ASSERT_GT(png.size(), 24u);
    auto be32 = [&](size_t at) {
        // PNG numbers are big-endian. The uint8_t casts keep a char of 80 or more from being
        // sign-extended over the higher bytes.
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
    };
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 70001u * 16);
    // The last 8 bytes are the type and checksum of the closing chunk, so finding IEND here shows
    // the file was written to its end.
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

TEST(PictureTest, AnEndingSignalLeavesNoHalfWrittenPicture) {
    ScratchDir dir;
    ScratchDir::write("TALL.ANS", tall(200000));
    pid_t pid = 0;
    anstype({"--png", "TALL.ANS"}, 0, &pid);
    // Once the picture is being written.
    bool writing = false;
    // Waits up to 2000 times 5 ms, about 10 seconds, for the temporary file to appear. The art is
    // long so that the signal arrives while the picture is still being written.
    for (int i = 0; i < 2000 && !writing; ++i) {
        writing = ScratchDir::list().find(".anstype-png.") != std::string::npos;
        if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(writing);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // The program must end by the signal itself; cleaning up and then exiting with a code of its
    // own would fail here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(ScratchDir::list(), "TALL.ANS");
}

TEST(PictureTest, CommandLineFaults) {
    ScratchDir dir;
    ScratchDir::write("A.ANS", "a\r\n");
    struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"--png", "-o", "x.png", "A.ANS", "A.ANS"}, "-o names the output of one file"},
        {{"--png", "--scale", "5", "A.ANS"}, "option --scale: \"5\" is not 1, 2, 3 or 4"},
    };
    for (const auto& c : cases) {
        Outcome run = anstype(c.args);
        EXPECT_EQ(run.status, 2) << c.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    EXPECT_EQ(ScratchDir::list(), "A.ANS");
}

}  // namespace
