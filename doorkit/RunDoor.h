// A door program's entry, the one file above all the kit's others.
#pragma once

#include <functional>

namespace doorkit {

// To run on the machine (platform::runMain on the host, the headless machine's run in
// tests): starts the kit, sets the watch over the caller that sending keeps while a slow
// caller holds it back, then runs the program's main routine.
int runDoor(const std::function<int()>& programMain);

}  // namespace doorkit
