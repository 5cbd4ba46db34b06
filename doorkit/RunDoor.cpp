#include "RunDoor.h"

#include "DoorState.h"
#include "Input.h"
#include "KitStart.h"
#include "Link.h"

namespace doorkit {

namespace {

// Sending lies below the watch, which writes and may end the door: it reaches the watch
// only through the link's interface, set here at the top.
class CallerWatch final : public SendWaitWatch {
public:
    void whileSendWaits() override { watchCallerWhileSending(); }
};

}  // namespace

int runDoor(const std::function<int()>& programMain) {
    static CallerWatch watch;
    startDoorKit();
    watchSendWaits(&watch);
    return programMain();
}

}  // namespace doorkit
