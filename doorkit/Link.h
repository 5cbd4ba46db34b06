// The caller's byte channel behind the five operations the kit uses. Which channel a
// port is (serial device, socket handed over by a board, our own stdin/stdout) is the
// driver's setting, read from the environment when the link is opened (or given by the
// door as a default), never the kit's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace doorkit {

struct LinkStatus {
    bool dataAvailable = false;
    bool carrier = false;
};

// Attaches to the channel of port comPort (COM1 = 1). Answers whether a driver answered;
// then driverId names the channel. Without one, driverId is left as it was.
bool openLink(int comPort, std::string& driverId);
// Waits until the channel has taken the byte; a peer that has gone never kills or hangs us.
void sendByte(uint8_t byte);
// Called only after linkStatus showed a waiting byte.
uint8_t receiveByte();
LinkStatus linkStatus();
// Drains the output, pauses 500 ms, releases the channel.
void closeLink();
// The setting port comPort takes when DOOR_COM<comPort> is unset: a door that learnt its
// caller's channel elsewhere (a drop file) gives it here; an explicit DOOR_COM<comPort>
// still wins. An empty setting removes it. Read by the next openLink.
void setDefaultChannel(int comPort, std::string setting);

// Descriptor the idle wait polls for caller input; -1 when there is none.
int linkWaitFd();
// Why the last openLink found no channel (the variable unset or its setting unusable),
// for a door that wants to tell its operator; empty after a successful open.
const std::string& linkError();

// Every call of the five operations, in order ("open", "send", "receive", "status",
// "close"), for tests of the calling order. Cleared by the test.
std::vector<std::string>& linkTrace();

}  // namespace doorkit
