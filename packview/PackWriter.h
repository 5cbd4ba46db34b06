// Writing the pack's head: the other half of the reader, for the pack compiler and for
// tests that need a pack of a given shape.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "PackReader.h"

namespace packview {

// A record with the name's used characters set; the name must be 1 to 8 bytes.
PackEntry makeEntry(std::string_view name, uint8_t hotKey, int32_t dataOffset, int32_t dataSize);
// The 19 bytes of one directory record.
std::string encodeRecord(const PackEntry& entry);
// Header, its delimiter, key, its delimiter, the records and an end marker carrying
// endHotKey (offset and size 0). The caller keeps 0x1A out of header and key.
std::string packHead(std::string_view header, std::string_view keyText, std::span<const PackEntry> entries,
                     uint8_t endHotKey);

}  // namespace packview
