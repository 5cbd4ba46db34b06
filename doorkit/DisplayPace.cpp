#include "DisplayPace.h"

#include <span>
#include <string>

#include "CallerGuard.h"
#include "DoorSession.h"
#include "DoorState.h"
#include "KitClock.h"
#include "Machine.h"
#include "Output.h"
#include "TextDisplay.h"

namespace doorkit {

namespace {

int rate = 0;

// One side of the door's output switched off for a moment: the local screen's part of a
// writer is the writer with the caller off.
class SideOff {
public:
    explicit SideOff(bool& side) : side_(side), kept_(side) { side_ = false; }
    ~SideOff() { side_ = kept_; }
    SideOff(const SideOff&) = delete;
    SideOff& operator=(const SideOff&) = delete;

private:
    bool& side_;
    bool kept_;
};

void drawLocally(std::string_view pieces, EmulationMode kind) {
    DoorState& d = door();
    if (!d.localOutput || pieces.empty()) return;
    SideOff callerOff(d.remoteOutput);
    switch (kind) {
    case EmulationMode::Plain: writeText(pieces); break;
    case EmulationMode::Ansi: writeAnsiText(pieces, 0); break;
    case EmulationMode::Avatar: writeAvatarText(pieces, 0); break;
    }
}

}  // namespace

void paceDisplay(int bitsPerSecond) { rate = bitsPerSecond; }

int displayPace() { return rate; }

bool keyEndsPace(int ms) {
    DoorState& d = door();
    platform::Machine& m = platform::machine();
    bool linked = callerLink().baudRate != 0;
    int fd = -1;
    uint64_t began = m.millis();
    bool keyed = false;  // the wait's own look at the keyboard, so that it is not asked again
    if (!d.localKeyboard && m.keyWaiting()) {
        // A key that may not be taken would end every wait at once.
        m.delay(ms);
    } else {
        fd = linked && d.remoteKeyboard ? linkWaitFd() : -1;
        keyed = fd >= 0 ? m.waitInFlow(ms, std::span<const int>(&fd, 1)) : m.waitInFlow(ms);
    }
    // The limits move with the kit's clock, a second at a time. The link is asked then,
    // when its descriptor ended the wait early (a key, a hang-up), when it has none that
    // could, and while output waits to be handed on; a lost carrier is acted on at once.
    static uint32_t guardedAt = 0;
    uint32_t second = clockSeconds();
    bool woke = m.millis() - began < uint64_t(ms);
    bool ask = linked && (fd < 0 || woke || second != guardedAt || linkChannel().queued() > 0);
    LinkStatus link = ask ? linkStatus() : LinkStatus{false, true};
    if (second != guardedAt || (linked && !link.carrier)) {
        guardedAt = second;
        advanceGuard();
        guardCaller(false, link);
    }
    if (d.localKeyboard && keyed) {
        // A key without a character is one key.
        if (m.readKey() == 0 && m.keyWaiting()) m.readKey();
        return true;
    }
    if (linked && d.remoteKeyboard && link.dataAvailable) {
        // What came with it (the rest of a cursor key's sequence) goes with it.
        while (linkStatus().dataAvailable) receiveByte();
        return true;
    }
    return false;
}

void handOffPaced(std::string_view chunk, int16_t lineEnds, EmulationMode kind, platform::Pace& pace) {
    if (kind != EmulationMode::Plain) {
        // As the writers refuse: nothing on either side.
        if (!checkReady()) return;
        if (callerLink().emulation != kind) {
            door().result = ResultCode::WrongEmulation;
            return;
        }
    }
    std::string wire(chunk);
    for (int i = 0; i < lineEnds; ++i) wire += "\r\n";
    std::size_t sent = 0, drawn = 0;
    int endsDrawn = 0;
    pace.meter(wire, [&](std::string_view due) {
        writeRemoteLine(due, 0);
        sent += due.size();
        std::size_t upTo = drawn;
        std::size_t textSent = sent < chunk.size() ? sent : chunk.size();
        for (std::size_t n; upTo < textSent && upTo + (n = artPieceLength(chunk, upTo, kind)) <= textSent;) upTo += n;
        drawLocally(chunk.substr(drawn, upTo - drawn), kind);
        drawn = upTo;
        for (; endsDrawn < lineEnds && sent >= chunk.size() + 2 * std::size_t(endsDrawn + 1); ++endsDrawn)
            if (door().localOutput) platform::machine().screen().lineEnd();
    });
}

}  // namespace doorkit
