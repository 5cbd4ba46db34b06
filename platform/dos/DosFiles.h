// DOS file names on a POSIX file system: "\" separates, letter case does not matter when
// the exact name is absent, and "*.ANS"-style wildcards find regular files in name order.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "HostFiles.h"

namespace platform {

// The host path for a DOS name. "\" and "/" both separate; a drive letter ("C:") is
// dropped, as there is one drive. Each part is taken as typed when it exists, else as
// the first entry of its directory, in name order, that matches it without regard to
// letter case, else as typed. A part that is not UTF-8 is CP437, as typed at the PC's
// keyboard, and is looked for and made under its UTF-8 form. "" for an empty name.
std::string resolveDosName(std::string_view dosName);

// The directory part of a host path ("." when there is none) and its last part.
std::string directoryOf(std::string_view path);
std::string lastPartOf(std::string_view path);
// name in the directory of path: name alone when path has no directory part.
std::string besidePath(std::string_view path, std::string_view name);

// A file name part holds "*" or "?".
bool hasWildcard(std::string_view name);
// DOS matching of one name against a pattern, without regard to letter case: name and
// extension (after the last dot) match apart; "*" takes the rest of its part, "?" one
// character or none at the end; "*.*" and "*" match every name.
bool matchesDosPattern(std::string_view pattern, std::string_view name);
// A name DOS would refuse: empty, or holding a control character, a quote, "|", "<" or
// ">". Wildcards are allowed here; the caller decides whether it takes them.
bool badDosName(std::string_view name);

struct FoundFile {
    std::string name;  // as stored on disk
    std::string path;  // host path to open it by
};
// The regular, non-hidden files (no dot files, no links, no directories or devices) that
// a DOS name or pattern names, in name order. Sets errno and returns nothing when the
// directory cannot be read. With Links::ToMatches a symbolic link is found like a file
// when what it finally leads to is a regular, non-hidden file whose own name matches too.
enum class Links { Left, ToMatches };
std::vector<FoundFile> findFiles(std::string_view dosPattern, Links links = Links::Left);

// errno for a refused open of a DOS name: ENOENT becomes ENOTDIR when the directory part
// is missing, so that the report reads "Path not found"; EINVAL for a bad name.
int dosOpenError(std::string_view dosName, int err);

// open(2) on a DOS name: resolved as above; a bad name fails with EINVAL, a directory
// with EISDIR, anything else that is not a regular file (a pipe, a device) with EACCES,
// without waiting on it. On failure returns -1 with errno set as dosOpenError gives it.
// What the program wrote before is shown first (beforeLongWork).
int openDos(std::string_view dosName, int flags, unsigned mode = 0666);

// Reads fd from where it stands up to its first Ctrl-Z (or its end), as DOS TYPE read a
// text file, handing over the bytes piece by piece; text returns false to stop early.
// Returns false with errno set when a read fails.
bool readToCtrlZ(int fd, const std::function<bool(std::string_view)>& text);

// Host files, for the commands and the programs alike.
// Something (file, folder, link, device) stands at path; a link is not followed.
bool exists(const std::string& path);
// For an error message about a path that should be a file: what stands there instead
// ("is a folder, not a file", "is a FIFO, not a file", a device, a socket), or empty
// for a regular file. mode is a stat's st_mode.
std::string notAFile(unsigned mode);
// Both paths name one file (links followed); false when either is missing.
bool sameFile(const std::string& a, const std::string& b);
// Renames from to to, never replacing what stands at to. 0, or the errno.
int renameNoReplace(const std::string& from, const std::string& to);
// A new empty file beside target, under a hidden name of its own, with the mode a new file
// gets (0666 less the umask), so that it can be renamed into target's place when whole.
// Returns its descriptor and sets tempPath; -1 with errno set when it cannot be made.
// What the program wrote before is shown first.
int createTempBeside(const std::string& target, std::string& tempPath);
// The same, the file noted for removal at an ending signal in the same step (the signals
// wait meanwhile), so that none is left behind unnoted; slot is for forgetTempFile once it
// is renamed into place or removed.
int createNotedTempBeside(const std::string& target, std::string& tempPath, int& slot);

}  // namespace platform
