// The kit's link operations on whichever channel is installed, how long output may wait
// for a caller who reads slowly, and the one translator for a caller whose terminal
// reads UTF-8.
#include "Link.h"

#include "Cp437.h"
#include "LinkHost.h"
#include "Machine.h"

namespace doorkit {

namespace {

// The state of the link beside its channel. While a send waits for the caller to catch up
// it watches the caller, and that watch may end the door, whose farewell is sent from
// inside the wait: that send must not wait again (closing the link drains it, bounded).
enum class Sending { Direct, WaitingForCaller };

struct LinkState {
    CallerLink caller;
    LinkChannel* installed = nullptr;  // nullptr: the host's
    Sending sending = Sending::Direct;
    SendWaitWatch* watch = nullptr;
    // A UTF-8 caller's key: the bytes of a character still coming in, and the CP437 key
    // of the last whole one until it is read.
    std::string partialKey;
    int readyKey = -1;
    // Where the output stands in an AVATAR code, whose numbers (attribute, position,
    // count) are bytes that must reach an AVATAR caller as they are.
    int avatarNumbers = 0;
    bool avatarCommand = false;
    bool avatarRepeat = false;
};

LinkState link;

// The longest one wait for a slow caller lasts, so the watch over the caller runs and
// what the watch writes is shown meanwhile.
constexpr int RoomWaitMs = 33;

bool utf8Caller() { return link.caller.callerUtf8; }

constexpr unsigned char AvatarCommand = 22, AvatarRepeat = 25, AvatarAttribute = 1, AvatarGoto = 8;

void addGlyph(std::string& out, unsigned char c) {
    if (c < 0x80) out += char(c);
    else out += platform::cp437ToUtf8(c);
}

// Each CP437 glyph as its UTF-8; control codes and the ASCII of escape sequences as they
// are, and for an AVATAR caller the number bytes of its codes too.
std::string toUtf8(std::string_view bytes, bool avatar) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        if (link.avatarNumbers > 0) {
            --link.avatarNumbers;
            out += char(c);
        } else if (link.avatarCommand) {
            link.avatarCommand = false;
            link.avatarNumbers = c == AvatarAttribute ? 1 : c == AvatarGoto ? 2 : 0;
            out += char(c);
        } else if (link.avatarRepeat) {
            link.avatarRepeat = false;
            link.avatarNumbers = 1;
            addGlyph(out, c);
        } else {
            link.avatarCommand = avatar && c == AvatarCommand;
            link.avatarRepeat = avatar && c == AvatarRepeat;
            addGlyph(out, c);
        }
    }
    return out;
}

bool allAscii(std::string_view bytes) {
    for (unsigned char c : bytes)
        if (c >= 0x80) return false;
    return true;
}

// Turns what has come of a UTF-8 character into a CP437 key, as the local keyboard does:
// a character with no CP437 form, or a byte that begins none, is dropped.
void decodeKey() {
    std::string& in = link.partialKey;
    while (!in.empty() && link.readyKey < 0) {
        char32_t cp = 0;
        std::size_t length = 0;
        switch (platform::decodeUtf8(in, cp, length)) {
        case platform::Utf8::Partial: return;
        case platform::Utf8::Invalid: in.erase(0, 1); break;
        case platform::Utf8::Whole:
            in.erase(0, length);
            link.readyKey = cp < 0x80 ? int(cp) : platform::unicodeToCp437(cp);
            break;
        }
    }
}

}  // namespace

CallerLink& callerLink() { return link.caller; }

LinkChannel& linkChannel() { return link.installed ? *link.installed : hostLinkChannel(); }

void installLinkChannel(LinkChannel* channel) { link.installed = channel; }

void watchSendWaits(SendWaitWatch* watch) { link.watch = watch; }

bool openLink(int comPort, std::string& driverId) {
    link.partialKey.clear();
    link.readyKey = -1;
    link.avatarNumbers = 0;
    link.avatarCommand = link.avatarRepeat = false;
    return linkChannel().open(comPort, driverId);
}

void sendBytes(std::string_view bytes) {
    LinkChannel& channel = linkChannel();
    bool avatar = link.caller.emulation == EmulationMode::Avatar;
    if (utf8Caller() && (avatar || !allAscii(bytes))) channel.send(toUtf8(bytes, avatar));
    else channel.send(bytes);
    if (link.sending == Sending::WaitingForCaller || channel.queued() <= OutputAhead) return;
    // Set back also when the watch ends the door by unwinding.
    struct Waiting {
        Waiting() { link.sending = Sending::WaitingForCaller; }
        ~Waiting() { link.sending = Sending::Direct; }
    } waiting;
    platform::Machine& m = platform::machine();
    while (channel.queued() > OutputAhead) {
        if (link.watch) link.watch->whileSendWaits();
        // A wait like any other: the machine shows what is pending first.
        m.showPending();
        channel.waitForRoom(RoomWaitMs);
    }
    // The wait may have ended because the caller hung up.
    if (link.watch) link.watch->whileSendWaits();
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
        m.showPending();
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

uint8_t receiveByte() {
    if (!utf8Caller()) return linkChannel().receive();
    if (link.readyKey < 0) linkStatus();
    int key = link.readyKey;
    link.readyKey = -1;
    return key < 0 ? 0 : uint8_t(key);
}

LinkStatus linkStatus() {
    LinkChannel& channel = linkChannel();
    LinkStatus status = channel.status();
    if (!utf8Caller()) return status;
    // A byte at a time, so that what follows a key stays with the channel until asked for.
    while (link.readyKey < 0 && status.dataAvailable) {
        link.partialKey += char(channel.receive());
        decodeKey();
        status = channel.status();
    }
    status.dataAvailable = link.readyKey >= 0;
    return status;
}

void closeLink() { linkChannel().close(); }

void abandonLink() { linkChannel().abandon(); }

int linkWaitFd() { return linkChannel().waitFd(); }

const std::string& linkError() { return linkChannel().error(); }

bool linkOnLocalTerminal(int comPort) { return linkChannel().onLocalTerminal(comPort); }

}  // namespace doorkit
