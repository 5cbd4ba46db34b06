// The kit's link operations on whichever channel is installed, and how long output may
// wait for a caller who reads slowly.
#include "Link.h"

#include "Input.h"
#include "LinkHost.h"
#include "Machine.h"

namespace doorkit {

namespace {

// The state of the link beside its channel. While a send waits for the caller to catch up
// it watches the caller, and that watch may end the door, whose farewell is sent from
// inside the wait: that send must not wait again (closing the link drains it, bounded).
enum class Sending { Direct, WaitingForCaller };

struct LinkState {
    LinkChannel* installed = nullptr;  // nullptr: the host's
    Sending sending = Sending::Direct;
};

LinkState link;

// While the door waits for the caller, the operator's screen still moves.
constexpr uint64_t PaintEveryMs = 33;
constexpr int RoomWaitMs = 33;

}  // namespace

LinkChannel& linkChannel() { return link.installed ? *link.installed : hostLinkChannel(); }

void installLinkChannel(LinkChannel* channel) { link.installed = channel; }

bool openLink(int comPort, std::string& driverId) { return linkChannel().open(comPort, driverId); }

void sendBytes(std::string_view bytes) {
    LinkChannel& channel = linkChannel();
    channel.send(bytes);
    if (link.sending == Sending::WaitingForCaller || channel.queued() <= OutputAhead) return;
    // Set back also when the watch ends the door by unwinding.
    struct Waiting {
        Waiting() { link.sending = Sending::WaitingForCaller; }
        ~Waiting() { link.sending = Sending::Direct; }
    } waiting;
    platform::Machine& m = platform::machine();
    uint64_t painted = 0;
    while (channel.queued() > OutputAhead) {
        if (m.millis() - painted >= PaintEveryMs) {
            m.present();
            painted = m.millis();
        }
        watchCallerWhileSending();
        channel.waitForRoom(RoomWaitMs);
    }
    // The wait may have ended because the caller hung up.
    watchCallerWhileSending();
}

void pauseSending(int ms) {
    platform::Machine& m = platform::machine();
    LinkChannel& channel = linkChannel();
    uint64_t until = m.millis() + uint64_t(ms > 0 ? ms : 0);
    for (uint64_t now = m.millis(); now < until; now = m.millis()) {
        int left = int(until - now);
        if (channel.queued() == 0) {
            m.delay(left);
            return;
        }
        m.present();
        int step = left < RoomWaitMs ? left : RoomWaitMs;
        channel.waitForRoom(step);
        // A clock that only moves when told to (a test's) still gets to the end.
        if (m.millis() == now) m.delay(step);
    }
}

void sendByte(uint8_t byte) {
    const char c = static_cast<char>(byte);
    sendBytes(std::string_view(&c, 1));
}

uint8_t receiveByte() { return linkChannel().receive(); }

LinkStatus linkStatus() { return linkChannel().status(); }

void closeLink() { linkChannel().close(); }

int linkWaitFd() { return linkChannel().waitFd(); }

const std::string& linkError() { return linkChannel().error(); }

bool parsePort(std::string_view text, int& port) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    if (value < 1 || value > 65535) return false;
    port = value;
    return true;
}

}  // namespace doorkit
