// The door's one record, door(), and what works on it alone: the kit's start-up, direct
// screen cells, the text helpers and the kit's clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Machine.h"
#include "ShortText.h"

namespace doorkit {

enum class EmulationMode : uint8_t { Plain = 0, Ansi = 1, Avatar = 2 };
enum class OsKind : uint8_t { PlainDos = 0, DesqView = 1, Os2 = 2, Windows = 3 };
enum class ResultCode : uint8_t {
    Ok = 0,
    NotInitialised = 1,
    NoDriver = 2,
    FileNotOpened = 9,
    WrongEmulation = 10,
    BadDirection = 11,
};

// Every field starts at its start-up value; startDoorKit adds what detection finds.
struct DoorState {
    DoorState();

    std::function<uint8_t(uint8_t)> localKeyFilter = [](uint8_t key) { return key; };
    std::function<uint8_t(uint8_t)> remoteKeyFilter = [](uint8_t key) { return key; };
    // lostCarrier (Input.h) unless the program sets its own.
    std::function<void()> onCarrierLost;
    std::function<void()> onExit = [] {};
    std::function<void()> onInit = [] {};
    std::function<std::string(const std::string&)> textFilter = [](const std::string& t) { return t; };
    ShortText<35> userName;
    ShortText<35> userAltName;
    EmulationMode emulation = EmulationMode::Plain;
    int32_t timeLeft = 0;
    uint32_t lastClock = 0;
    int32_t idleSeconds = 0;
    ShortText<15> osText;
    OsKind osKind = OsKind::PlainDos;
    bool shareLoaded = false;
    uint8_t savedCursorX = 1;
    uint8_t savedCursorY = 1;
    uint8_t lastForeground = 0;
    uint8_t lastBackground = 0;
    bool plainNoColour = true;
    bool showBanner = false;
    uint8_t statusColour = 27;
    uint8_t labelColour = 25;
    uint8_t timeLeftColour = 27;
    uint8_t timeUpColour = 28;
    uint8_t idleColour = 27;
    uint8_t idleWarnColour = 154;
    uint8_t nodeColour = 25;
    uint8_t userNameColour = 30;
    uint8_t altNameColour = 31;
    uint8_t linkColour = 25;
    uint8_t osColour = 25;
    uint8_t emulationColour = 25;
    uint8_t bannerColour = 27;
    bool monoVideo = false;
    bool localBell = true;
    bool timeSlicing = true;
    bool showNode = false;
    bool localKeyboard = true;
    bool remoteKeyboard = true;
    bool localOutput = true;
    bool remoteOutput = true;
    bool boldOn = false;
    bool blinkOn = false;
    bool waitForKey = true;
    bool clockRunning = true;
    uint16_t inactivityLimit = 180;
    bool minuteWarned = false;
    bool idleWarned = false;
    uint8_t nodeNumber = 1;
    uint8_t drawnStatusRow = 0;
    uint8_t statusExtraRows = 1;
    uint8_t statusRow = 25;
    uint8_t exitCode = 0;
    ResultCode result = ResultCode::Ok;
    bool initialised = false;
    int32_t comPort = 0;
    int32_t baudRate = 0;
    ShortText<80> driverId;
    bool online = false;
    // The caller's terminal reads UTF-8 rather than CP437; the link translates both ways.
    bool callerUtf8 = false;
    ShortText<25> kitName = "qxFossil Driver Unit";
    ShortText<8> kitVersion = "1.00";
    ShortText<20> kitAuthor = "Tor Halvorsen";
    ShortText<21> programInfo;
};

// The one door of this process.
DoorState& door();

// Start-up: every field to its start-up value, the environment named, the colour scheme
// for the screen, the credits screen while the right Shift key is held. runDoor calls it;
// a program does not.
void startDoorKit();
// A door program's entry, to run on the machine (platform::runMain on the host, the
// headless machine's run in tests): starts the kit, then runs the program's main routine.
int runDoor(const std::function<int()>& programMain);

// Writes straight into screen cells from (column, row), going on at column 1 of the next
// row past column 80; cells outside the 25 rows are not written. Cursor and window are
// neither used nor moved; every code is a glyph.
void putText(int column, int row, std::string_view text, uint8_t attribute);

// Text helpers. Results are short texts: at most 255 characters.
std::string repeatText(std::string_view text, int16_t count);
std::string padRight(std::string_view text, int16_t width);
std::string numberText(int32_t n);
std::string twoDigits(int32_t n);
// Leading spaces, an optional sign, then decimal digits or "$" and hex digits; 0 when
// the text is empty, anything follows the number, or it does not fit in 32 bits.
int32_t textToNumber(std::string_view text);

// The date and time as a count of seconds, every year 365 days long; wraps in 32 bits.
uint32_t clockSecondsAt(const platform::DateTime& t);
// The kit's clock: that count at start-up, moved on by the machine's steady clock, so
// that a wall clock stepping (a leap day, a change of summer time, a set clock) never
// charges or gives the caller time.
uint32_t clockSeconds();
// Milliseconds until clockSeconds() moves on: nothing the status line shows changes sooner.
int msUntilNextSecond();

}  // namespace doorkit
