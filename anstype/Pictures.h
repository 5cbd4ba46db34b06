// anstype --png: each art file drawn into a PNG of its DOS picture, every row it draws,
// those that scrolled away included.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Machine.h"
#include "Options.h"
#include "Sauce.h"

namespace anstype {

// Types one art file on the machine's screen; false with errno set when it cannot be read.
using TypeArt = std::function<bool(const std::string& file, platform::Machine& machine)>;
// The width of the screen a file is drawn on.
using ColumnsOf = std::function<int(const std::string& file)>;
// Reports a file that cannot be read or written, naming it, on stderr.
using Report = std::function<void(const std::string& file, int err)>;

// Reads a file's SAUCE record into sauce (none when it has none); a file that cannot be
// read is reported, and false.
bool readRecord(const std::string& file, std::optional<platform::Sauce>& sauce, const Report& report);

// Draws each file's picture; the others are still drawn after one fails. 0 when all were
// drawn, 1 otherwise.
int drawPictures(const std::vector<std::string>& files, const PictureOptions& options, const ColumnsOf& columnsOf,
                 const TypeArt& type, const Report& report);

}  // namespace anstype
