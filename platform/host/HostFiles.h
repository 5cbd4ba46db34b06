// Host files at the level of descriptors, for every layer (the pack format too, which
// needs nothing else of the platform): a regular file opened without waiting, a buffer
// written whole, which file a look found.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace platform {

// open(2) on a host path, never waiting on a pipe or a device in a file's place: a
// directory fails with EISDIR, anything else that is not a regular file with ENODEV. The
// descriptor blocks as usual unless flags hold O_NONBLOCK; it is never a controlling tty.
// refusedMode, when given, gets the file type and mode of what was refused (0 otherwise),
// for a message that names it.
int openRegular(const std::string& path, int flags, unsigned mode = 0666, unsigned* refusedMode = nullptr);
// Writes all of bytes to fd, going on after a short write, a signal or (on a
// non-blocking fd) a full buffer. 0 once all went, else the errno of the write that
// failed, left in errno too; a write that takes nothing is a full disk, ENOSPC.
int writeAll(int fd, std::string_view bytes);

// A file's identity is its inode on its file system, whatever its name: two looks found
// the same file, or a look found the one noted earlier. A name that now holds another file
// (one renamed over it) differs. Plain comparisons, safe in a signal handler.
inline bool sameFile(const struct stat& st, dev_t dev, ino_t ino) { return st.st_dev == dev && st.st_ino == ino; }
inline bool sameFile(const struct stat& a, const struct stat& b) { return sameFile(a, b.st_dev, b.st_ino); }

}  // namespace platform
