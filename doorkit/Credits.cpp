/*
 * Writes the kit's name, version and author straight to the machine's screen, past the door's own
 * writers, so localOutput is not consulted and the pause holds the text before the door goes on.
 */
#include "Credits.h"

#include <string_view>

#include "DoorState.h"
#include "Machine.h"

namespace doorkit {

namespace {

void localLine(std::string_view text) {
    platform::Screen& screen = platform::machine().screen();
    screen.write(text);
    screen.lineEnd();
}

}  // namespace

void showCredits() {
    const DoorState& d = door();
    localLine("");
    localLine("This program uses door software by " + d.kitAuthor.str() + ".");
    localLine("");
    localLine("Driver: " + d.kitName.str() + " v" + d.kitVersion.str());
    localLine("Author: " + d.kitAuthor.str());
    platform::machine().delay(2500);
    localLine("");
}

}  // namespace doorkit
