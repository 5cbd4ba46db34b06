/*
 * Opens regular files and writes buffers whole, hiding the waits and partial results of the system
 * calls from the caller.
 */
#include "HostFiles.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int openRegular(const std::string& path, int flags, unsigned mode, unsigned* refusedMode) {
    if (refusedMode) *refusedMode = 0;
    // Non-blocking, so that a pipe or a device in the file's place cannot hang the open.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, static_cast<mode_t>(mode));
    if (fd < 0) return -1;
    struct stat st{};
    // Checks the descriptor, not the path, so the answer is about the file really opened. If fstat
    // fails, st stays zeroed and the error is ENODEV.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (refusedMode) *refusedMode = st.st_mode;
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        return -1;
    }
    if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n == 0) {
            // A write of 0 bytes sets no errno, and repeating it could loop forever.
            return errno = ENOSPC;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Waits at most 100 ms for room, then the loop tries again whatever poll returned.
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

}  // namespace platform
