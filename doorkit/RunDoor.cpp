#include "RunDoor.h"

#include "CallerGuard.h"
#include "KitStart.h"
#include "Link.h"

namespace doorkit {

namespace {

// Sending lies below the watch, which writes and may end the door: it reaches the watch
// only through the link's interface, set here at the top.
class SendWaitGuard final : public SendWaitWatch {
public:
    void whileSendWaits() override { watchCallerWhileSending(); }
};

}  // namespace

int runDoor(const std::function<int()>& programMain) {
    static SendWaitGuard watch;
    startDoorKit();
    watchSendWaits(&watch);
    return programMain();
}

}  // namespace doorkit
