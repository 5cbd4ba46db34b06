#include "KitStart.h"

#include <cstdint>

#include "CallerWatch.h"
#include "Credits.h"
#include "DoorState.h"
#include "KitClock.h"
#include "Link.h"
#include "Machine.h"
#include "Pen.h"

namespace doorkit {

void startDoorKit() {
    platform::Machine& m = platform::machine();
    pen() = Pen{};
    applyPen();
    DoorState& state = door();
    state = DoorState{};
    callerLink() = CallerLink{};
    callerWatch() = CallerWatch{};

    // The host stands in for every multitasker probe: plain DOS with the kernel's version,
    // no file-sharing service.
    state.osText = "DOS v" + platform::kernelVersion();
    state.osKind = OsKind::PlainDos;
    state.shareLoaded = false;

    callerWatch().lastClock = startKitClock();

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

}  // namespace doorkit
