// ANSIDOOR: without arguments the local door; with a board's DOOR32.SYS the door of the
// caller it names.
#include "AnsiDoor.h"
#include "HostMachine.h"

int main() {
    return platform::runMain([] { return doorkit::runDoor([]() -> int { ansidoor::ansiDoor({}); }); });
}
