// Any bytes as each kind of drop file: a record within its ranges, or a message that says
// which line.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "DropFile.h"

// Runs the same bytes through all three formats, with a new record and message for each, so that
// nothing one format leaves behind can hide a fault in the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace doorkit;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (DropFormat format : {DropFormat::Door32, DropFormat::DoorSys, DropFormat::DorInfo}) {
        DropFile drop;
        std::string error;
        bool ok = parseDropFile(text, format, drop, error);
        // After a success the message must be empty, and a handle other than -1 may come from
        // Door32 alone. After a failure the message must stay on one line and hold no ESC, even
        // when the input does.
        bool sound = ok ? error.empty() && drop.commType <= CommType::Telnet && drop.handle >= -1 &&
                              drop.comPort >= 1 && drop.comPort <= 255 && drop.baudRate >= 0 && drop.minutesLeft >= 0 &&
                              drop.secondsLeft >= -1 && drop.nodeNumber >= 0 && drop.nodeNumber <= 255 &&
                              drop.screenLength >= 0 && drop.screenLength <= 255 &&
                              (format == DropFormat::Door32 || drop.handle == -1)
                        : !error.empty() && error.find('\n') == std::string::npos &&
                              error.find('\r') == std::string::npos && error.find('\x1b') == std::string::npos;
        // The abort is what makes the fuzzer count the input as a crash and keep it.
        if (!sound) {
            std::fprintf(stderr, "drop file fuzz: format=%d ok=%d error=%s\n", int(format), ok, error.c_str());
            std::abort();
        }
    }
    return 0;
}
