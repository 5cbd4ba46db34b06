// Any bytes as a DOOR32.SYS: a record within its ranges, or a message that says which line.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "DropFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace doorkit;
    DropFile drop;
    std::string error;
    bool ok = parseDropFile(std::string_view(reinterpret_cast<const char*>(data), size), drop, error);
    bool sound = ok ? error.empty() && drop.commType <= CommType::Telnet && drop.handle >= -1 && drop.baudRate >= 0 &&
                          drop.minutesLeft >= 0 && drop.nodeNumber >= 0 && drop.nodeNumber <= 255
                    : !error.empty() && error.find('\n') == std::string::npos && error.find('\x1b') == std::string::npos;
    if (!sound) {
        std::fprintf(stderr, "drop file fuzz: ok=%d error=%s\n", ok, error.c_str());
        std::abort();
    }
    return 0;
}
