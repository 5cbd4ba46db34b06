// The host's channel, the one in use unless another is installed.
#pragma once

#include <string>

#include "Link.h"

namespace doorkit {

LinkChannel& hostLinkChannel();

// The setting port comPort takes on the host when DOOR_COM<comPort> is unset: a door that
// learnt its caller's channel elsewhere (a drop file) gives it here; an explicit
// DOOR_COM<comPort> still wins. An empty setting removes it. Read by the next openLink.
void setDefaultChannel(int comPort, std::string setting);

}  // namespace doorkit
