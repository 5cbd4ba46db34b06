// The door's one record, door().
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ShortText.h"

namespace doorkit {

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
    std::function<uint8_t(uint8_t)> localKeyFilter = [](uint8_t key) { return key; };
    std::function<uint8_t(uint8_t)> remoteKeyFilter = [](uint8_t key) { return key; };
    // The program's own handler for a lost carrier; while it has none, lostCarrier (CallerGuard.h).
    std::function<void()> onCarrierLost;
    std::function<void()> onExit = [] {};
    std::function<void()> onInit = [] {};
    std::function<std::string(const std::string&)> textFilter = [](const std::string& t) { return t; };
    // The caller, as the status line names them. Their link is the link's (Link.h), their
    // time and inactivity the caller watch's (CallerWatch.h).
    ShortText<35> userName;
    ShortText<35> userAltName;
    uint8_t nodeNumber = 1;

    // The environment found at start-up.
    ShortText<15> osText;
    OsKind osKind = OsKind::PlainDos;
    bool shareLoaded = false, monoVideo = false;

    // Output: the cursor saved, colour in plain emulation, the sides written to. The
    // colour itself is the pen's (Pen.h).
    uint8_t savedCursorX = 1, savedCursorY = 1;
    bool plainNoColour = true;
    bool localOutput = true, remoteOutput = true, localBell = true;

    // Input: the sides read from, and how getKey waits.
    bool localKeyboard = true, remoteKeyboard = true;
    bool waitForKey = true, timeSlicing = true;

    // The status line: where it stands, what it shows, its colours.
    uint8_t statusRow = 25, statusExtraRows = 1, drawnStatusRow = 0;
    bool showBanner = false, showNode = false;
    uint8_t statusColour = 27, labelColour = 25, timeLeftColour = 27, timeUpColour = 28;
    uint8_t idleColour = 27, idleWarnColour = 154, nodeColour = 25, userNameColour = 30, altNameColour = 31;
    uint8_t linkColour = 25, osColour = 25, emulationColour = 25, bannerColour = 27;

    // The kit's own state and the program's answer.
    bool initialised = false;
    ResultCode result = ResultCode::Ok;
    uint8_t exitCode = 0;
    ShortText<25> kitName = "qxFossil Driver Unit";
    ShortText<8> kitVersion = "1.00";
    ShortText<20> kitAuthor = "Tor Halvorsen";
    ShortText<21> programInfo;
};

// The one door of this process.
DoorState& door();

}  // namespace doorkit
