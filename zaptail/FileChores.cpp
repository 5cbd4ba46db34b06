#include "FileChores.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "Ascii.h"
#include "DosFiles.h"
#include "ErrorReport.h"
#include "HostFiles.h"
#include "Machine.h"
#include "ShownName.h"
#include "TempFiles.h"
#include "TextLines.h"

namespace zaptail {

namespace {

// What the ways out that did not finish need, kept where an ending signal's handler
// reaches it without locks or allocation.
struct RunSide {
    char target[PATH_MAX] = {};
    char shown[4 * PATH_MAX] = {};  // target as messages show it, made beforehand
    FileId original;
    std::atomic<bool> originalKnown{false};
    dev_t onceCutDev = 0;
    ino_t onceCutIno = 0;
    std::atomic<bool> onceCutKnown{false};
    dev_t workDev = 0;
    ino_t workIno = 0;
    std::atomic<bool> workOurs{false};
    char lastWord[5 * PATH_MAX] = {};
    std::atomic<size_t> lastWordLength{0};
};
RunSide side;

// The checks below are async-signal-safe: lstat, rename, link, unlink and write only.
bool sameRegularFile(const struct stat& st, dev_t dev, ino_t ino) {
    return S_ISREG(st.st_mode) && platform::sameFile(st, dev, ino);
}

bool holdsUnchangedPath(const char* path, const FileId& id) {
    struct stat st{};
    return lstat(path, &st) == 0 && sameRegularFile(st, id.dev, id.ino) && st.st_size == id.size &&
           st.st_mtim.tv_sec == id.mtime.tv_sec && st.st_mtim.tv_nsec == id.mtime.tv_nsec;
}

bool renameNoReplace(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (link(from, to) != 0) return false;
    unlink(from);
    return true;
}

enum class Holder { Name, Backup, Nowhere };

// Where the file as it was is once the run has put it back under its name where it can:
// in the backup, with the name free or holding the once-cut copy, it goes back by a
// rename. The run's own working file then goes.
Holder putOriginalBack() {
    Holder holder = Holder::Nowhere;
    if (!side.originalKnown.load() || holdsUnchangedPath(side.target, side.original)) {
        holder = Holder::Name;  // before the counting pass nothing has been touched
    } else if (holdsUnchangedPath(BackupFile, side.original)) {
        struct stat st{};
        bool free = lstat(side.target, &st) != 0 && errno == ENOENT;
        bool onceCut = !free && side.onceCutKnown.load() && sameRegularFile(st, side.onceCutDev, side.onceCutIno);
        holder = (free && renameNoReplace(BackupFile, side.target)) || (onceCut && rename(BackupFile, side.target) == 0)
                     ? Holder::Name
                     : Holder::Backup;
    }
    struct stat st{};
    if (holder != Holder::Nowhere && side.workOurs.load() && lstat(WorkFile, &st) == 0 &&
        sameRegularFile(st, side.workDev, side.workIno)) {
        unlink(WorkFile);
        side.workOurs.store(false);
    }
    return holder;
}

void append(char* out, size_t& used, size_t room, const char* text) {
    while (*text && used + 1 < room) out[used++] = *text++;
}

// "; NAME is as it was", or where it is instead.
void appendWhereItIs(char* out, size_t& used, size_t room, const char* separator, Holder holder) {
    append(out, used, room, separator);
    append(out, used, room, side.shown);
    if (holder == Holder::Name) {
        append(out, used, room, " is as it was");
    } else if (holder == Holder::Backup) {
        append(out, used, room, " as it was is in ");
        append(out, used, room, BackupFile);
    } else {
        append(out, used, room, " as it was is neither under its name nor in ");
        append(out, used, room, BackupFile);
        append(out, used, room, ", so ");
        append(out, used, room, WorkFile);
        append(out, used, room, " is kept");
    }
}

void say(const char* bytes, size_t n) {
    ssize_t ignored = write(STDERR_FILENO, bytes, n);
    (void)ignored;
}

// An ending signal: the last word of a failure that was being reported, then where the
// file as it was is.
void onInterruption() {
    say(side.lastWord, side.lastWordLength.load());
    Holder holder = putOriginalBack();
    char line[5 * PATH_MAX];
    size_t used = 0;
    appendWhereItIs(line, used, sizeof line, "zaptail: interrupted; ", holder);
    append(line, used, sizeof line, "\n");
    say(line, used);
}

// What a name stands for when it is not a plain file, or the system's reason.
std::string reasonFor(int err, std::string_view dosName) {
    struct stat st{};
    if (lstat(platform::resolveDosName(dosName).c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return "is a symbolic link, not a file";
        if (!S_ISREG(st.st_mode)) return platform::notAFile(st.st_mode);
    }
    return std::strerror(err);
}

// A file of the run's own names that is there already is the user's: the run names it
// and stops before anything is made.
void refuseIfThere(std::string_view dosName, std::string_view position) {
    std::string onDisk = platform::resolveDosName(dosName);
    if (!platform::exists(onDisk)) return;
    platform::machine().screen().write(onDisk + " is in the way: move it away, then run ZAPTAIL again.");
    platform::machine().screen().lineEnd();
    fail("File already exists", position, onDisk, reasonFor(EEXIST, onDisk));
}

// The commands take one plain name: no directory (a rename keeps the file where it is),
// no drive and no blank.
bool commandsCanName(std::string_view name) { return name.find_first_of("/\\: \t") == std::string_view::npos; }

}  // namespace

FileId idOf(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_mode}; }

bool holds(std::string_view dosName, const FileId& id) {
    struct stat st{};
    return lstat(platform::resolveDosName(dosName).c_str(), &st) == 0 && sameRegularFile(st, id.dev, id.ino);
}

bool holdsUnchanged(std::string_view dosName, const FileId& id) {
    return holdsUnchangedPath(platform::resolveDosName(dosName).c_str(), id);
}

Descriptor::~Descriptor() {
    if (fd >= 0) ::close(fd);
}

void fail(std::string_view text, std::string_view position, std::string_view file, std::string_view reason) {
    {
        platform::EndingSignalsHeld held;  // one way out at a time
        Holder holder = putOriginalBack();
        std::string line = "zaptail: " + platform::shownName(file) + ": " + std::string(reason);
        size_t used = std::min(line.size(), sizeof side.lastWord - 1);
        std::memcpy(side.lastWord, line.data(), used);
        if (side.originalKnown.load()) appendWhereItIs(side.lastWord, used, sizeof side.lastWord, "; ", holder);
        append(side.lastWord, used, sizeof side.lastWord, "\n");
        side.lastWordLength.store(used);
    }
    platform::fatalError(text, ProgramName, position);
}

void failErrno(int err, std::string_view position, std::string_view file) {
    // A link in the working file's place is refused, not followed out of the directory.
    fail(err == ELOOP ? "Path/File access error" : platform::dosErrorText(err), position, file, reasonFor(err, file));
}

std::string_view lastWord() { return std::string_view(side.lastWord, side.lastWordLength.load()); }

std::string takeTargetName(const std::vector<std::string>& args) {
    std::string typed;
    for (const std::string& a : args) typed += (typed.empty() ? "" : " ") + a;
    size_t first = typed.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    typed = typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
    if (!commandsCanName(typed)) return typed;
    std::string onDisk = platform::resolveDosName(typed);
    return platform::exists(onDisk) ? onDisk : typed;
}

void armInterruption(const std::string& targetName) {
    side.originalKnown.store(false);
    side.onceCutKnown.store(false);
    side.workOurs.store(false);
    side.lastWordLength.store(0);
    size_t n = std::min(targetName.size(), sizeof side.target - 1);
    std::memcpy(side.target, targetName.data(), n);
    side.target[n] = '\0';
    std::string shown = platform::shownName(side.target);
    n = std::min(shown.size(), sizeof side.shown - 1);
    std::memcpy(side.shown, shown.data(), n);
    side.shown[n] = '\0';
    platform::setEndingSignalHook(onInterruption);
}

void knowOriginal(const FileId& id) {
    side.original = id;
    side.originalKnown.store(true);
}

void knowOnceCut(const FileId& id) {
    side.onceCutDev = id.dev;
    side.onceCutIno = id.ino;
    side.onceCutKnown.store(true);
}

void workFileGone() { side.workOurs.store(false); }

int openForReading(std::string_view dosName, std::string_view position) {
    int fd = platform::openDos(dosName, O_RDONLY);
    if (fd < 0) failErrno(errno, position, dosName);
    return fd;
}

void refuseWhatWouldLoseTheFile(const std::string& targetName, const FileId& original) {
    struct stat link{};
    if (lstat(platform::resolveDosName(targetName).c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        fail("Path/File access error", "counting pass", targetName, "is a symbolic link, not a file");
    // The working file and the backup cannot be trimmed: both names are taken by the run.
    if (!commandsCanName(targetName))
        fail("Bad file name", "counting pass", targetName, "not the name of a file in this folder");
    if (platform::equalsIgnoringCase(targetName, WorkFile))
        fail("Bad file name", "counting pass", targetName, "is the name of the working file");
    if (holds(WorkFile, original))
        fail("Bad file name", "counting pass", targetName, std::string("is the same file as ") + WorkFile);
    // Two files whose names differ only in letter case are one name to the commands: the
    // result could not take the file's name back.
    if (platform::findFiles(targetName).size() > 1)
        fail("Bad file name", "counting pass", targetName, "another file has this name in other letters");
    // A working file that is there is the user's: emptying it would lose it. A rename
    // never replaces: with a backup already there, the file as it was would end up nowhere.
    refuseIfThere(WorkFile, "counting pass");
    refuseIfThere(BackupFile, "backup");
}

int createWorkFile(std::string_view position, const FileId& file) {
    int fd, err;
    {
        platform::EndingSignalsHeld held;  // made and noted as the run's own in one step
        fd = platform::openDos(WorkFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
        err = errno;
        struct stat st{};
        if (fd >= 0 && fstat(fd, &st) == 0) {
            side.workDev = st.st_dev;
            side.workIno = st.st_ino;
            side.workOurs.store(true);
        }
    }
    if (fd < 0) failErrno(err, position, WorkFile);
    fchmod(fd, (file.mode & 0777) | S_IWUSR);
    return fd;
}

int reopenWorkFile(std::string_view position) {
    int fd = platform::openDos(WorkFile, O_WRONLY | O_NOFOLLOW);
    if (fd < 0) failErrno(errno, position, WorkFile);
    struct stat st{};
    if (fstat(fd, &st) != 0 || !side.workOurs.load() || !sameRegularFile(st, side.workDev, side.workIno)) {
        ::close(fd);
        fail("Path/File access error", position, WorkFile, "is no longer the run's own working file");
    }
    if (ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        failErrno(err, position, WorkFile);
    }
    return fd;
}

FileId closeWritten(Descriptor& out, LineWriter& writer, const FileId& file, std::string_view position) {
    writer.flush();
    fchmod(out.fd, file.mode & 0777);
    struct stat st{};
    fstat(out.fd, &st);
    int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0) failErrno(errno, position, WorkFile);
    return idOf(st);
}

}  // namespace zaptail
