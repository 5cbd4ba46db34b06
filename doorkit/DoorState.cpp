#include "DoorState.h"

#include <cstdint>
#include <limits>


namespace doorkit {

namespace {

DoorState state;

// The clock reading at start-up and the steady milliseconds it was taken at.
uint32_t clockAtStart = 0;
uint64_t millisAtStart = 0;

constexpr std::size_t MaxText = 255;

std::string cut(std::string text) {
    if (text.size() > MaxText) text.resize(MaxText);
    return text;
}

void localLine(std::string_view text) {
    platform::Screen& screen = platform::machine().screen();
    screen.write(text);
    screen.lineEnd();
}

// Five lines to the local screen only, in whatever colour is set.
void showCredits() {
    const DoorState& d = state;
    localLine("");
    localLine("This program uses door software by " + d.kitAuthor.str() + ".");
    localLine("");
    localLine("Driver: " + d.kitName.str() + " v" + d.kitVersion.str());
    localLine("Author: " + d.kitAuthor.str());
    platform::machine().delay(2500);
    localLine("");
}

}  // namespace

DoorState& door() { return state; }

void startDoorKit() {
    platform::Machine& m = platform::machine();
    m.screen().setAttribute(7);
    state = DoorState{};

    // The host stands in for every multitasker probe: plain DOS with the kernel's version,
    // no file-sharing service.
    state.osText = "DOS v" + platform::kernelVersion();
    state.osKind = OsKind::PlainDos;
    state.shareLoaded = false;

    clockAtStart = clockSecondsAt(m.now());
    millisAtStart = m.millis();
    state.lastClock = clockAtStart;

    int shift = m.shiftState();
    if (shift >= 0 && (shift & 1) != 0) showCredits();

    // A terminal without colour is the monochrome adapter.
    state.monoVideo = !m.colourDisplay();
    if (state.monoVideo) {
        for (uint8_t* a : {&state.statusColour, &state.labelColour, &state.timeLeftColour, &state.timeUpColour,
                           &state.idleColour, &state.idleWarnColour, &state.nodeColour, &state.userNameColour,
                           &state.altNameColour, &state.linkColour, &state.osColour, &state.emulationColour,
                           &state.bannerColour})
            *a = 112;
    }
}

void putText(int column, int row, std::string_view text, uint8_t attribute) {
    platform::Screen& screen = platform::machine().screen();
    platform::Screen::Batch piece(screen);
    // Cells follow one another row after row, as in screen memory.
    int64_t cell = int64_t(row - 1) * platform::Screen::Cols + (column - 1);
    for (unsigned char ch : text) {
        if (cell >= 0 && cell < int64_t(platform::Screen::Cols) * platform::Screen::Rows)
            screen.putCell(int(cell % platform::Screen::Cols) + 1, int(cell / platform::Screen::Cols) + 1, ch,
                           attribute);
        ++cell;
    }
}

std::string repeatText(std::string_view text, int16_t count) {
    std::string out;
    for (int i = 0; i < count && out.size() < MaxText; ++i) out += text;
    return cut(std::move(out));
}

std::string padRight(std::string_view text, int16_t width) {
    std::string out(text);
    if (width > 0 && out.size() < std::size_t(width)) out.append(std::size_t(width) - out.size(), ' ');
    return cut(std::move(out));
}

std::string numberText(int32_t n) { return std::to_string(n); }

std::string twoDigits(int32_t n) {
    std::string t = numberText(n);
    return t.size() == 1 ? "0" + t : t;
}

int32_t textToNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == text.size()) return 0;
    // The magnitude may reach 2^31 only for a negative number.
    const int64_t limit = negative ? int64_t(std::numeric_limits<int32_t>::max()) + 1
                                   : std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0;
        value = value * base + digit;
        if (value > limit) return 0;
    }
    return int32_t(negative ? -value : value);
}

uint32_t clockSecondsAt(const platform::DateTime& t) {
    static constexpr uint32_t daysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int month = t.month >= 1 && t.month <= 12 ? t.month : 1;
    // Unsigned arithmetic wraps as the 32-bit sum did.
    uint32_t s = (daysBefore[month - 1] + uint32_t(t.day)) * 86400u;
    s += uint32_t(t.year - 1980) * 31536000u;
    s += uint32_t(t.hour) * 3600u + uint32_t(t.minute) * 60u + uint32_t(t.second);
    return s;
}

uint32_t clockSeconds() {
    uint64_t elapsedMs = platform::machine().millis() - millisAtStart;
    return clockAtStart + uint32_t(elapsedMs / 1000);
}

int msUntilNextSecond() {
    uint64_t elapsedMs = platform::machine().millis() - millisAtStart;
    return int(1000 - elapsedMs % 1000);
}

}  // namespace doorkit
