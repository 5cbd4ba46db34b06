// The operator's status line: a row of its own, kept out of the text window so that the
// door's output scrolls past it, and its two running counts.
#include "StatusLine.h"

#include "Ascii.h"
#include "DoorState.h"
#include "Link.h"
#include "Machine.h"
#include "PutText.h"
#include "TextHelpers.h"

namespace doorkit {

namespace {

// The counts' columns, each after its label.
constexpr int LabelsColumn = 61, IdleColumn = 65, TimeColumn = 74;
// The inactivity count has the five cells up to "TL:"; padded so that a count that gets
// shorter (10:05, then 0:00 after a key) leaves no digit of the longer one behind.
constexpr int16_t IdleFieldWidth = 5, TimeFieldWidth = 6;
// Idle time this short still shows as none.
constexpr int32_t IdleShownAfter = 15;

std::string minutesAndSeconds(int32_t seconds) { return numberText(seconds / 60) + ":" + twoDigits(seconds % 60); }

// Shown once the time has run out. Formed from the magnitude, so that a pass that comes
// late reads -0:02 rather than -0:-2.
std::string overdueText(int32_t timeLeft) {
    int64_t late = -int64_t(timeLeft);
    return "-" + std::to_string(late / 60) + ":" + twoDigits(int32_t(late % 60));
}

std::string_view osMark(OsKind kind) {
    switch (kind) {
    case OsKind::PlainDos: return "    ";
    case OsKind::DesqView: return "  DV";
    case OsKind::Os2: return "OS/2";
    case OsKind::Windows: return " Win";
    }
    return "";
}

std::string_view emulationMark(EmulationMode mode) {
    switch (mode) {
    case EmulationMode::Plain: return "Mono";
    case EmulationMode::Ansi: return "Ansi";
    case EmulationMode::Avatar: return "Avt0";
    }
    return "";
}

void drawBanner(const DoorState& d) {
    std::string text = " ";
    if (!d.kitName.empty()) text += d.kitName.view();
    if (d.kitVersion.view() != "0.00") text += " v" + d.kitVersion.str();
    if (!d.kitAuthor.empty()) text += "  by " + d.kitAuthor.str();
    text += "  " + d.programInfo.str();
    text.resize(80, ' ');
    putText(1, 24, text, d.bannerColour);
}

// Sets the text window for status row r and gives back the cursor row the text keeps.
int takeRows(const DoorState& d, int r, int y) {
    platform::Screen& screen = platform::machine().screen();
    if (r == 0) {
        screen.setWindow(1, 1, 80, 25);
    } else if (r <= 10) {
        screen.setWindow(1, r == 1 ? 3 : r + 2, 80, 25);
    } else if (r <= 25) {
        int h = d.statusExtraRows;
        int last = r - h - 1;
        if (y > last) {
            // Move the text up out of the rows the line takes.
            for (int i = 0; i < h; ++i) screen.teletype(10);
            screen.lineEnd();
            y -= h + 1;
        }
        screen.setWindow(1, 1, 80, last);
    }
    return y;
}

}  // namespace

void drawStatusLine() {
    DoorState& d = door();
    platform::Screen& screen = platform::machine().screen();
    platform::Screen::Batch piece(screen);
    int x = screen.cursorX();
    int y = screen.cursorY();
    int r = d.statusRow;

    y = takeRows(d, r, y);
    screen.gotoXY(x, y);

    if (d.drawnStatusRow != r) {
        if (d.drawnStatusRow >= 1 && d.drawnStatusRow <= 25) putText(1, d.drawnStatusRow, std::string(80, ' '), 7);
        d.drawnStatusRow = uint8_t(r);
    }

    if (r != 0) {
        if (d.showBanner && r == 25) drawBanner(d);
        putText(1, r, std::string(80, ' '), d.statusColour);

        std::string alt = d.userAltName.str().substr(0, 21) + "  ";
        if (platform::equalsIgnoringCase(d.userAltName.view(), d.userName.view())) alt.clear();
        putText(2, r, alt, d.altNameColour);
        putText(2 + int(alt.size()), r, d.userName.str().substr(0, 21), d.userNameColour);

        putText(LabelsColumn, r, "KP:      TL: ", d.labelColour);
        if (d.showNode) {
            std::string node = "Node" + numberText(d.nodeNumber);
            putText(43 - int(node.size()), r, node, d.nodeColour);
        }
        putText(44, r, osMark(d.osKind), d.osColour);
        const CallerLink& link = callerLink();
        putText(55, r, emulationMark(link.emulation), d.emulationColour);
        if (link.baudRate == 0) {
            putText(49, r, "Local", d.linkColour);
        } else {
            std::string speed = numberText(link.baudRate);
            putText(54 - int(speed.size()), r, speed, d.linkColour);
        }
    }

    screen.gotoXY(x, y);
}

void showIdleCount(int32_t idleSeconds, bool lastMinute) {
    const DoorState& d = door();
    if (d.statusRow == 0) return;
    std::string count = lastMinute || idleSeconds > IdleShownAfter ? minutesAndSeconds(idleSeconds) : "0:00";
    putText(IdleColumn, d.statusRow, padRight(count, IdleFieldWidth), lastMinute ? d.idleWarnColour : d.idleColour);
}

void showTimeLeft(int32_t timeLeft) {
    const DoorState& d = door();
    if (d.statusRow == 0) return;
    if (timeLeft <= 0)
        putText(TimeColumn, d.statusRow, padRight(overdueText(timeLeft), TimeFieldWidth), d.timeUpColour);
    else
        putText(TimeColumn, d.statusRow, padRight(minutesAndSeconds(timeLeft), TimeFieldWidth), d.timeLeftColour);
}

}  // namespace doorkit
