// The host's channel, the one in use unless another is installed.
#pragma once

#include "Link.h"

namespace doorkit {

LinkChannel& hostLinkChannel();

}  // namespace doorkit
