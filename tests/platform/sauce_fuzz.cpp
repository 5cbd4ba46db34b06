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
    // What it found is the end of the input: the record, its comments where it has them,
    // and a Ctrl-Z before them where there is one.
    if (s->offset != 7 + size - s->bytes.size() || bytes.substr(size - s->bytes.size()) != s->bytes) std::abort();
    std::size_t parts = s->bytes.size() - (s->bytes[0] == '\x1a');
    if (parts != 128 + (s->comments.empty() ? 0 : 5 + 64 * s->comments.size())) std::abort();
    if (s->offset > 7 && s->bytes[0] != '\x1a' && bytes[s->offset - 8] == '\x1a') std::abort();
    if (s->title.size() > 35 || s->fontName.size() > 22) std::abort();
    // Brought up to date, it is still a trailer with the new numbers.
    auto again = platform::findSauce(s->updated(12345, 678));
    if (!again || again->fileSize != 12345 || again->comments != s->comments) std::abort();
    if (again->hasLineCount() && again->tInfo[1] != 678) std::abort();
    return 0;
}
