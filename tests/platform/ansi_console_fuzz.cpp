// libFuzzer target for the ANSI console: any bytes, in any pieces, under any text window.
// The cursor stays on the screen, the window stays valid, every row that leaves the top is
// reported, and pieces draw exactly what the bytes written at once draw. The first
// five bytes choose the window and the pieces and are drawn too, so that real art files
// seed it as they are.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "AnsiConsole.h"
#include "RowText.h"
#include "Screen.h"

using platform::AnsiConsole;
using platform::Screen;

namespace {

struct Console : platform::ScreenObserver {
    Screen screen;
    AnsiConsole console{screen};
    uint64_t reported = 0;
    explicit Console(const uint8_t* head) {
        // A window from the first four bytes; an invalid one leaves the whole screen.
        screen.setWindow(head[0] % 82, head[1] % 27, head[2] % 82, head[3] % 27);
        screen.setObserver(this);
    }
    void screenChanged() override {}
    void lineLeft(int) override {}
    void rowScrolledOff(const platform::Cell*) override { ++reported; }
    void bellRung() override {}
};

void check(const Console& c) {
    const Screen& s = c.screen;
    if (s.cursorCol() < 1 || s.cursorCol() > Screen::Cols || s.cursorRow() < 1 || s.cursorRow() > Screen::Rows)
        std::abort();
    if (s.windowLeft() < 1 || s.windowTop() < 1 || s.windowRight() > Screen::Cols ||
        s.windowBottom() > Screen::Rows || s.windowLeft() > s.windowRight() || s.windowTop() > s.windowBottom())
        std::abort();
    if (c.reported != s.rowsScrolledOff()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    Console whole(data);
    whole.console.write(bytes);
    check(whole);

    Console pieces(data);
    uint32_t seed = data[4];
    for (size_t i = 0; i < bytes.size();) {
        seed = seed * 1103515245u + 12345u;
        size_t n = std::min<size_t>(bytes.size() - i, (seed >> 16) % 9);
        pieces.console.write(bytes.substr(i, n));
        check(pieces);
        i += n;
    }
    if (!std::ranges::equal(pieces.screen.cells(), whole.screen.cells()) || pieces.screen.cursorCol() != whole.screen.cursorCol() ||
        pieces.screen.cursorRow() != whole.screen.cursorRow() ||
        pieces.screen.attribute() != whole.screen.attribute() ||
        pieces.console.sequencePending() != whole.console.sequencePending())
        std::abort();
    if (platform::dumpText(whole.screen).empty()) std::abort();
    return 0;
}
