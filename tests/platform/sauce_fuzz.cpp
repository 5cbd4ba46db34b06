// libFuzzer target for the SAUCE reader: any bytes as a file's end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Sauce.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto s = platform::findSauce(bytes, 7);
    if (!s) return 0;
    // What it found is the end of the input, starting with the Ctrl-Z.
    if (s->offset != 7 + size - s->bytes.size() || bytes.substr(size - s->bytes.size()) != s->bytes) std::abort();
    if (s->bytes[0] != '\x1a' || s->title.size() > 35 || s->fontName.size() > 22) std::abort();
    // Brought up to date, it is still a trailer with the new numbers.
    auto again = platform::findSauce(s->updated(12345, 678));
    if (!again || again->fileSize != 12345 || again->comments != s->comments) std::abort();
    if (again->hasLineCount() && again->tInfo[1] != 678) std::abort();
    return 0;
}
