// Opening the door for one caller, the readiness check, and the orderly end.
#include "DoorSession.h"

#include "Link.h"
#include "KitClock.h"
#include "Machine.h"
#include "PutText.h"
#include "TextHelpers.h"
#include "StatusLine.h"

namespace doorkit {

namespace {

void blankRow(int row) { putText(1, row, std::string(80, ' '), 7); }

}  // namespace

void initDoor(int32_t comPort, int32_t baudRate, std::string_view userName, std::string_view userAltName,
              int32_t timeLimit, EmulationMode emulation, uint8_t statusRow) {
    DoorState& d = door();
    d.onInit();

    d.statusRow = statusRow;
    d.comPort = comPort < 1 ? 1 : comPort;
    d.baudRate = baudRate;
    d.online = true;
    d.initialised = true;

    if (d.baudRate != 0) {
        // A caller on our standard input and output is on the terminal itself: the local
        // screen is kept in memory from before its first byte, or the caller would get it.
        if (linkOnLocalTerminal(d.comPort)) platform::machine().detachLocalTerminal();
        drawStatusLine();
        if (d.statusRow != 0)
            putText(1, d.statusRow, padRight(" Initializing Fossil Communications Driver... ", 80), d.statusColour);
        d.localBell = false;
        std::string id = d.driverId.str();
        if (openLink(d.comPort, id)) {
            d.driverId = id;
            // Cut to the row: a long name must not spill onto the row below.
            if (d.statusRow != 0)
                putText(1, d.statusRow, padRight(" Driver: " + d.driverId.str(), 80).substr(0, 80), d.statusColour);
        } else {
            d.result = ResultCode::NoDriver;
        }
        pauseSending(1000);
    }

    d.userName = userName;
    d.userAltName = userAltName;
    d.emulation = emulation;
    d.timeLeft = timeLimit > 60000 ? 59999 : timeLimit;
    d.lastClock = clockSeconds();
    d.idleSeconds = 0;
    drawStatusLine();
}

bool checkReady() {
    DoorState& d = door();
    if (!d.initialised) {
        d.result = ResultCode::NotInitialised;
        return false;
    }
    if (d.statusRow != d.drawnStatusRow) drawStatusLine();
    d.result = ResultCode::Ok;
    return true;
}

void exitDoor() {
    DoorState& d = door();
    // After a lost carrier the channel is not touched again.
    if (d.baudRate != 0 && d.online) closeLink();
    if (d.statusRow != 0) {
        blankRow(d.statusRow);
        if (d.showBanner && d.statusRow == 25) blankRow(24);
    }
    // Local only, keeping the background; the blink goes with the old foreground.
    platform::machine().screen().setForeground(7);
    d.onExit();
    platform::endProgram(d.exitCode);
}

}  // namespace doorkit
