// The archiver behind the PKZIP command: files into a ZIP archive that any ZIP reader
// opens, written whole or not at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "DosFiles.h"

namespace platform {

// The host path of the archive a DOS name names, with ".ZIP" added when its last part
// has no extension. "" when the name names no file (empty, or ending in a separator).
std::string archivePathFor(std::string_view dosName);
// The DOS name of that archive: dosName, with ".ZIP" added when its last part has no
// extension.
std::string archiveNameFor(std::string_view dosName);

struct ArchiveResult {
    bool ok = false;
    std::vector<std::string> added;  // entry names, in the order given
    std::string complaint;           // why nothing was written, when !ok
};

// Puts the files into the archive at archivePath under their own names (no directories),
// deflated, with their modification times. An existing archive is updated: entries of
// the same name are replaced, the others kept. The archive is written to a temporary file
// beside it and renamed over the old one only when complete, so a failure leaves the old
// archive, or no file, exactly as before. A file that is the archive itself is skipped.
// No files at all is a failure ("Nothing to do!") and writes nothing.
ArchiveResult addToArchive(const std::string& archivePath, const std::vector<FoundFile>& files);

}  // namespace platform
