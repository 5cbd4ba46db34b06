// libFuzzer target for the key decoder: the first byte of each piece is the time step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::KeyDecoder d(30, size % 2 == 1);
    uint64_t t = 0;
    for (size_t i = 0; i < size;) {
        t += data[i] % 64;
        size_t n = std::min<size_t>(size - i - 1, data[i] / 64 + 1);
        d.feed(std::string_view(reinterpret_cast<const char*>(data + i + 1), n), t);
        i += n + 1;
    }
    d.expire(t + 30);
    if (d.msUntilExpiry(t + 30) != -1) std::abort();
    bool scanNext = false;
    while (d.keyWaiting()) {
        uint8_t k = d.nextKey();
        if (scanNext && k == 0) std::abort();
        scanNext = !scanNext && k == 0;
    }
    if (scanNext) std::abort();
    return 0;
}
