// The host's channel, the one in use unless another is installed.
#pragma once

#include <string>
#include <string_view>

#include "LinkChannel.h"

namespace doorkit {

LinkChannel& hostLinkChannel();

// A TCP port as a command line or a setting names it: decimal digits, 1 to 65535.
bool parsePort(std::string_view text, int& port);
constexpr const char* NotAPort = "not a port number (1 to 65535)";

// The setting port comPort takes on the host when DOOR_COM<comPort> is unset: a door that
// learnt its caller's channel elsewhere (a drop file) gives it here; an explicit
// DOOR_COM<comPort> still wins. An empty setting removes it. Read by the next openLink.
void setDefaultChannel(int comPort, std::string setting);

}  // namespace doorkit
