#include "AnsiDoor.h"

#include <fcntl.h>
#include <unistd.h>

#include <set>

#include "Ascii.h"
#include "Cp437.h"
#include "DosFiles.h"
#include "HostFiles.h"
#include "Link.h"

namespace ansidoor {

using namespace doorkit;

namespace {

constexpr std::size_t MaxEntries = 26;
constexpr std::size_t NameWidth = 12;
constexpr int16_t ColumnWidth = 18;
constexpr uint8_t Enter = 13;
constexpr uint8_t BoardStatusRow = 25;

std::string entryText(const MenuEntry& e) { return std::string("(") + e.letter + ") " + e.shown; }

void welcome() {
    const DoorState& d = door();
    setColor(7);
    writeLine("", 1);
    writeLine("Welcome to VELDrA ANSI viewer", 1);
    writeLine("For use with VELDrA productions only", 2);
    writeLine("Written by the VELDrA crew", 1);
    writeLine("Door kit: " + d.kitName.str() + " v" + d.kitVersion.str() + " by " + d.kitAuthor.str(), 2);
    writeLine("Running under: " + d.osText.str(), 2);
    writeText("Enter To Continue:");
    while (getKey() != Enter) {
    }
}

void drawMenu(const std::vector<MenuEntry>& files) {
    setForeground(12);
    setBackground(0);
    clearScreen();
    writeLine("", 2);
    writeLine(" Select ANSI file to View:", 2);
    std::size_t count = files.size();
    for (std::size_t i = 0; i < count - count % 4; ++i) {
        if (i % 4 == 3)
            writeLine(entryText(files[i]), 1);
        else
            writeText(padRight(entryText(files[i]), ColumnWidth));
    }
    for (std::size_t i = count - count % 4; i < count; ++i) writeText(padRight(entryText(files[i]), ColumnWidth));
    if (count == 0) writeLine("None Availabe", 2);
    writeLine("(-) Exit", 2);
    writeText("Choice: ");
}

// Names on disk are UTF-8; the screen and the caller's terminal speak CP437. What has no
// glyph, and every control code, becomes "?" so that no name can move the cursor.
std::string cp437Name(std::string_view hostName) {
    std::string cp437;
    for (std::size_t i = 0; i < hostName.size();) {
        char32_t cp = 0;
        std::size_t len = 1;
        if (platform::decodeUtf8(hostName.substr(i), cp, len) != platform::Utf8::Whole) cp = 0xFFFD, len = 1;
        int code = cp < 32 || cp == 127 ? -1 : platform::unicodeToCp437(cp);
        cp437 += code < 0 ? '?' : char(code);
        i += len;
    }
    return cp437;
}

// A longer name keeps its start and its extension around a "~".
std::string cutName(const std::string& cp437) {
    if (cp437.size() <= NameWidth) return cp437;
    std::size_t dot = cp437.rfind('.');
    std::string extension = dot == std::string::npos ? "" : cp437.substr(dot);
    if (extension.size() > 4) extension = extension.substr(0, 4);
    return cp437.substr(0, NameWidth - 1 - extension.size()) + "~" + extension;
}

// Cut names that came out alike, or like a name on disk, get a number after their "~" as
// DOS short names did, one that no other entry shows: Members01.ans and Members02.ans
// become Member~1.ans and Member~2.ans, or Member~2.ans and Member~3.ans beside a file
// named Member~1.ans.
void numberAlikeNames(std::vector<MenuEntry>& files, const std::vector<bool>& cut) {
    std::set<std::string> shown;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!cut[i]) shown.insert(files[i].shown);
    std::vector<bool> done(files.size(), false);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!cut[i] || done[i]) continue;
        const std::string name = files[i].shown;
        std::vector<std::size_t> alike;
        for (std::size_t k = i; k < files.size(); ++k)
            if (cut[k] && files[k].shown == name) alike.push_back(k), done[k] = true;
        if (alike.size() == 1 && !shown.count(name)) {
            shown.insert(name);
            continue;
        }
        std::size_t tilde = name.rfind('~');
        std::size_t n = 0;
        for (std::size_t k : alike) {
            std::string numbered;
            do {
                std::string number = std::to_string(++n);
                std::size_t keep = tilde > number.size() ? tilde - number.size() : 0;
                numbered = name.substr(0, keep) + "~" + number + name.substr(tilde + 1);
            } while (shown.count(numbered));
            files[k].shown = numbered;
            shown.insert(numbered);
        }
    }
}

}  // namespace

std::string menuName(std::string_view hostName) { return cutName(cp437Name(hostName)); }

std::vector<MenuEntry> collectFiles() {
    std::vector<MenuEntry> files;
    std::vector<bool> cut;
    // Boards link art in from elsewhere: a link to an .ANS file is listed as the file.
    for (const platform::FoundFile& f : platform::findFiles("*.ANS", platform::Links::ToMatches)) {
        if (files.size() == MaxEntries) break;
        // A screen that cannot be read would show both sides a blank screen.
        int fd = platform::openRegular(f.path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::close(fd);
        std::string cp437 = cp437Name(f.name);
        files.push_back({char('A' + files.size()), cutName(cp437), f.path});
        cut.push_back(cp437.size() > NameWidth);
    }
    numberAlikeNames(files, cut);
    return files;
}

void ansiDoor(const DoorOpening& opening) {
    if (opening.onBoard) {
        // The operator keeps the status line; the caller gets every screen byte for byte.
        // No banner is shown, so row 24 is not kept for one: the window is the caller's
        // 24 rows, and art placed on row 24 lands there rather than where the cursor was.
        door().statusExtraRows = 0;
        callerLink().callerUtf8 = opening.utf8;
        initDoorFromDropFile(opening.drop, opening.channel, BoardStatusRow);
        if (door().result == ResultCode::NoDriver) {
            // Above the status line, which the end clears.
            putText(1, BoardStatusRow - 1, padRight(" " + linkError(), 80).substr(0, 80), 12);
            door().exitCode = 1;
            exitDoor();
        }
    } else {
        // Row 26 is below the screen: the whole screen is the window, no status line shows.
        initDoor(0, 0, "VELDrA", "VELDrA", 100, EmulationMode::Ansi, 26);
    }
    // The screens only: the welcome and the menu come at once.
    paceDisplay(opening.baud);
    std::vector<MenuEntry> files = collectFiles();

    welcome();
    // A caller who walks away must not hold a board's node for ever: there the clock runs on.
    if (!opening.onBoard) callerWatch().clockRunning = false;

    for (;;) {
        drawMenu(files);
        uint8_t key = getKey();
        char choice = platform::asciiUpper(char(key));
        writeLine(std::string(1, choice), 2);
        if (choice == '-') break;
        if (choice >= 'A' && choice < char('A' + files.size())) {
            setForeground(7);
            setBackground(0);
            clearScreen();
            showFile(files[std::size_t(choice - 'A')].path);
            getKey();
        }
    }
    exitDoor();
}

}  // namespace ansidoor
