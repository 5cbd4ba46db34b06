// The trimmer's file chores beside its steps: which file a name holds, the working file,
// the checks that keep the file as it was somewhere at every moment, and the ways out
// that did not finish (a fatal error, an ending signal), which put the file as it was back
// under its own name and say where it is.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace zaptail {

constexpr const char* ProgramName = "ZAPTAIL";
constexpr const char* WorkFile = "TEMPFILE.DAT";
constexpr const char* BackupFile = "BACKUP.ANS";

class LineWriter;

// Which file a name holds: the run checks the files themselves before each rename and
// the delete, since the commands' own complaints are never looked at.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    mode_t mode = 0;
};
FileId idOf(const struct stat& st);
// The name holds that file (a plain file, not a link).
bool holds(std::string_view dosName, const FileId& id);
// The name holds that very file, unchanged since it was written or first read.
bool holdsUnchanged(std::string_view dosName, const FileId& id);

struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// The run ends with the fatal report: on the screen text and position, as the Part's
// report has them; on stderr, once the terminal is back, file and reason, and which name
// holds the file as it was. Before that, the file as it was goes back under its own name
// where the run had moved it, and the run's own working file goes once that is so.
[[noreturn]] void fail(std::string_view text, std::string_view position, std::string_view file,
                       std::string_view reason);
// The same for a refusal of the system's: the DOS text and the system's reason for err.
[[noreturn]] void failErrno(int err, std::string_view position, std::string_view file);
// The line for stderr of a run that failed, empty otherwise; main writes it once the
// terminal is itself again.
std::string_view lastWord();

// The name as typed, blanks before and after it removed. A file that is there keeps the
// name it has on disk, letter case included, so that every command names it exactly.
std::string takeTargetName(const std::vector<std::string>& args);

// From now on the ways out that did not finish know the file's name, and, once told, the
// file as it was and the once-cut copy.
void armInterruption(const std::string& targetName);
void knowOriginal(const FileId& id);
void knowOnceCut(const FileId& id);
// The working file no longer stands under its name as this run's (renamed into place).
void workFileGone();

int openForReading(std::string_view dosName, std::string_view position);
// Everything that would let a later command lose the file, refused before the working
// file is made, so that a refusal leaves every file as it was.
void refuseWhatWouldLoseTheFile(const std::string& targetName, const FileId& original);

// A new working file, never one that is there and never through a link, with the file's
// permissions (a private file stays private), writable by its owner until it is closed.
int createWorkFile(std::string_view position, const FileId& file);
// The run's own working file again, emptied; anything else in its place is refused.
int reopenWorkFile(std::string_view position);
// Closes a written working file with the file's permissions; a close that fails loses
// what it held, as a full disk does.
FileId closeWritten(Descriptor& out, LineWriter& writer, const FileId& file, std::string_view position);

}  // namespace zaptail
