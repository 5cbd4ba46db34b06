// Opening the door for one caller, the readiness check, and the orderly end.
#include "DoorSession.h"

#include "CallerWatch.h"
#include "KitClock.h"
#include "Link.h"
#include "Machine.h"
#include "PutText.h"
#include "StatusLine.h"
#include "TextHelpers.h"

namespace doorkit {

namespace {

void blankRow(int row) { putText(1, row, std::string(80, ' '), 7); }

}  // namespace

void initDoor(int32_t comPort, int32_t baudRate, std::string_view userName, std::string_view userAltName,
              int32_t timeLimit, EmulationMode emulation, uint8_t statusRow) {
    DoorState& d = door();
    CallerLink& link = callerLink();
    d.onInit();

    d.statusRow = statusRow;
    link.comPort = comPort < 1 ? 1 : comPort;
    link.baudRate = baudRate;
    link.online = true;
    d.initialised = true;

    if (link.baudRate != 0) {
        // A caller on our standard input and output is on the terminal itself: the local
        // screen is kept in memory from before its first byte, or the caller would get it.
        if (linkOnLocalTerminal(link.comPort)) platform::machine().detachLocalTerminal();
        drawStatusLine();
        if (d.statusRow != 0)
            putText(1, d.statusRow, padRight(" Initializing Fossil Communications Driver... ", 80), d.statusColour);
        d.localBell = false;
        std::string id = link.driverId.str();
        if (openLink(link.comPort, id)) {
            link.driverId = id;
            // Cut to the row: a long name must not spill onto the row below.
            if (d.statusRow != 0)
                putText(1, d.statusRow, padRight(" Driver: " + link.driverId.str(), 80).substr(0, 80), d.statusColour);
        } else {
            d.result = ResultCode::NoDriver;
        }
        pauseSending(1000);
    }

    d.userName = userName;
    d.userAltName = userAltName;
    link.emulation = emulation;
    startCallerWatch(callerWatch(), timeLimit, clockSeconds());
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
    // After a lost carrier nothing is sent again; the line only gets its modes back.
    if (callerLink().baudRate != 0) {
        if (callerLink().online) closeLink();
        else abandonLink();
    }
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
