#include "Zaptail.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "ArtText.h"
#include "Ascii.h"
#include "DosFiles.h"
#include "ErrorReport.h"
#include "HostFiles.h"
#include "Machine.h"
#include "RunCommand.h"
#include "Sauce.h"
#include "TempFiles.h"

namespace zaptail {

namespace {

constexpr const char* ProgramName = "ZAPTAIL";
constexpr const char* WorkFile = "TEMPFILE.DAT";
constexpr const char* BackupFile = "BACKUP.ANS";
// Colours back to the default, cursor back to the first column.
constexpr std::string_view ResetTail = "\x1b[0m\x1b[255D\r\n";
constexpr char CR = 0x0D, LF = 0x0A, CtrlZ = 0x1A;
constexpr size_t BufferSize = 256 * 1024;

constexpr uint8_t LightBlueOnBlack = 0x09, LightGreyOnBlack = 0x07;

[[noreturn]] void fatal(std::string_view text, std::string_view position) {
    platform::fatalError(text, ProgramName, position);
}

[[noreturn]] void fatalErrno(int err, std::string_view position) {
    // A link in the working file's place is refused, not followed out of the directory.
    fatal(err == ELOOP ? "Path/File access error" : platform::dosErrorText(err), position);
}

void say(std::string_view text) { platform::machine().screen().write(text); }

void sayLine(std::string_view text) {
    say(text);
    platform::machine().screen().lineEnd();
}

void setColour(uint8_t attribute) { platform::machine().screen().setAttribute(attribute); }
void setForeground(uint8_t fg) { platform::machine().screen().setForeground(fg); }

// Up to a second; a key ends it at once and stays for whoever reads next.
void pause() { platform::machine().waitForKeyPress(1000); }

struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// Which file a name holds: the run checks the files themselves before each rename and
// the delete, since the commands' own complaints are never looked at.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    mode_t mode = 0;
};

FileId idOf(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_mode}; }

// What the name holds now, if it is a plain file.
bool currentId(std::string_view dosName, struct stat& st) {
    return lstat(platform::resolveDosName(dosName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool holds(std::string_view dosName, const FileId& id) {
    struct stat st{};
    return currentId(dosName, st) && st.st_dev == id.dev && st.st_ino == id.ino;
}

// Holds the very file, unchanged since it was written or first read; one look, so the
// answer speaks of one file.
bool holdsUnchanged(std::string_view dosName, const FileId& id) {
    struct stat st{};
    return currentId(dosName, st) && st.st_dev == id.dev && st.st_ino == id.ino && st.st_size == id.size &&
           st.st_mtim.tv_sec == id.mtime.tv_sec && st.st_mtim.tv_nsec == id.mtime.tv_nsec;
}

// Lines as DOS text files have them: a CR ends a line, an LF right after it belongs to
// that end, any other LF is part of the line; the first Ctrl-Z ends the file. Converted
// art (no CR at all) has each LF as its line end instead. A line of any length passes
// through in pieces, so memory stays the same.
class LineReader {
public:
    LineReader(int fd, std::string_view position, bool lfEnds = false)
        : fd_(fd), position_(position), buf_(new char[BufferSize]), end_(lfEnds ? LF : CR) {}

    bool atEnd() { return !available(); }

    // Hands the next line's bytes to sink in pieces; returns whether it was empty
    // (nothing, or only blanks and tabs).
    template <typename Sink>
    bool readLine(Sink&& sink) {
        bool empty = true;
        ended_ = false;
        while (available()) {
            const char* from = buf_.get() + pos_;
            size_t n = len_ - pos_;
            const char* end = static_cast<const char*>(std::memchr(from, end_, n));
            size_t piece = end ? static_cast<size_t>(end - from) : n;
            if (empty) empty = blank(from, piece);
            sink(std::string_view(from, piece));
            pos_ += piece;
            if (end) {
                ++pos_;
                skipLf_ = end_ == CR;
                ended_ = true;
                break;
            }
        }
        return empty;
    }

    // The line last read had a line end (only the file's last line can lack one).
    bool lineEnded() const { return ended_; }

private:
    static bool blank(const char* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (p[i] != ' ' && p[i] != '\t') return false;
        return true;
    }

    // Makes at least one byte of the file available unless it has ended.
    bool available() {
        for (;;) {
            if (pos_ < len_) {
                if (skipLf_) {
                    skipLf_ = false;
                    if (buf_[pos_] == LF) {
                        ++pos_;
                        continue;
                    }
                }
                return true;
            }
            if (fileEnded_) return false;
            refill();
        }
    }

    void refill() {
        ssize_t n;
        do n = ::read(fd_, buf_.get(), BufferSize);
        while (n < 0 && errno == EINTR);
        if (n < 0) fatalErrno(errno, position_);
        pos_ = 0;
        len_ = static_cast<size_t>(n);
        if (n == 0) fileEnded_ = true;
        if (const void* z = std::memchr(buf_.get(), CtrlZ, len_)) {
            len_ = static_cast<size_t>(static_cast<const char*>(z) - buf_.get());
            fileEnded_ = true;  // nothing at or after the Ctrl-Z is read
        }
    }

    int fd_;
    std::string_view position_;
    std::unique_ptr<char[]> buf_;
    char end_;
    size_t pos_ = 0, len_ = 0;
    bool fileEnded_ = false, skipLf_ = false, ended_ = false;
};

// Whether a line shows something: a character other than blanks and tabs outside its
// escape sequences. Fed a line's pieces; stops looking once it has seen one.
class ShowScan {
public:
    void feed(std::string_view piece) {
        for (size_t i = 0; i < piece.size() && !shows_;) {
            const unsigned char c = static_cast<unsigned char>(piece[i]);
            if (state_ == State::Csi) {
                state_ = c >= 0x20 && c <= 0x3F ? State::Csi : State::Text;
                // Its parameters and final byte; any other byte cuts it short and is text.
                if (state_ == State::Csi || (c >= 0x40 && c <= 0x7E)) ++i;
            } else if (state_ == State::Esc) {
                // The driver drops an ESC that no "[" follows and shows what comes next.
                state_ = c == '[' ? State::Csi : State::Text;
                if (c == '[') ++i;
            } else {
                if (c == 0x1B) state_ = State::Esc;
                else shows_ = c != ' ' && c != '\t';
                ++i;
            }
        }
    }
    bool shows() const { return shows_; }

private:
    enum class State { Text, Esc, Csi };
    State state_ = State::Text;
    bool shows_ = false;
};

// Lines out with CR LF; every failed write (a full disk) is fatal at the pass's position.
class LineWriter {
public:
    LineWriter(int fd, std::string_view position) : fd_(fd), position_(position), buf_(new char[BufferSize]) {}

    void write(std::string_view bytes) {
        if (used_ + bytes.size() > BufferSize) flush();
        if (bytes.size() >= BufferSize) {
            writeAll(bytes);
            return;
        }
        std::memcpy(buf_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }
    // Every byte handed over so far.
    uint64_t written() const { return flushed_ + used_; }
    void endLine() { write("\r\n"); }

    void flush() {
        writeAll(std::string_view(buf_.get(), used_));
        used_ = 0;
    }

private:
    void writeAll(std::string_view bytes) {
        flushed_ += bytes.size();
        if (int err = platform::writeAll(fd_, bytes)) fatalErrno(err, position_);
    }

    int fd_;
    std::string_view position_;
    std::unique_ptr<char[]> buf_;
    size_t used_ = 0;
    uint64_t flushed_ = 0;
};

int openForReading(std::string_view dosName, std::string_view position) {
    int fd = platform::openDos(dosName, O_RDONLY);
    if (fd < 0) fatalErrno(errno, position);
    return fd;
}

// What an ending signal needs, kept where its handler reaches it without locks or
// allocation: the file as it was, and the working file this run made.
struct InterruptSide {
    char target[PATH_MAX] = {};
    FileId original;
    std::atomic<bool> originalKnown{false};
    dev_t workDev = 0;
    ino_t workIno = 0;
    std::atomic<bool> workOurs{false};
};
InterruptSide interruptSide;

bool holdsForSignal(const char* path, const FileId& id) {
    struct stat st{};
    return lstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == id.dev && st.st_ino == id.ino &&
           st.st_size == id.size && st.st_mtim.tv_sec == id.mtime.tv_sec && st.st_mtim.tv_nsec == id.mtime.tv_nsec;
}

void append(char* out, size_t& used, size_t room, const char* text) {
    while (*text && used + 1 < room) out[used++] = *text++;
}

// Async-signal-safe: lstat, unlink and write only. The run's own working file goes only
// while the file as it was is whole somewhere; the user is told where.
void onInterruption() {
    InterruptSide& side = interruptSide;
    const char* holder = nullptr;
    if (!side.originalKnown.load() || holdsForSignal(side.target, side.original))
        holder = side.target;  // before the counting pass nothing has been touched
    else if (holdsForSignal(BackupFile, side.original))
        holder = BackupFile;
    struct stat st{};
    if (holder && side.workOurs.load() && lstat(WorkFile, &st) == 0 && st.st_dev == side.workDev &&
        st.st_ino == side.workIno)
        unlink(WorkFile);
    char line[2 * PATH_MAX];
    size_t used = 0;
    append(line, used, sizeof line, "zaptail: interrupted; ");
    append(line, used, sizeof line, side.target);
    if (holder == side.target) {
        append(line, used, sizeof line, " is as it was");
    } else if (holder) {
        append(line, used, sizeof line, " as it was is in ");
        append(line, used, sizeof line, BackupFile);
    } else {
        append(line, used, sizeof line, " as it was is neither under its name nor in ");
        append(line, used, sizeof line, BackupFile);
        append(line, used, sizeof line, ", so ");
        append(line, used, sizeof line, WorkFile);
        append(line, used, sizeof line, " is kept");
    }
    append(line, used, sizeof line, "\n");
    ssize_t ignored = write(STDERR_FILENO, line, used);
    (void)ignored;
}

void armInterruption(const std::string& targetName) {
    interruptSide.originalKnown.store(false);
    interruptSide.workOurs.store(false);
    size_t n = std::min(targetName.size(), sizeof interruptSide.target - 1);
    std::memcpy(interruptSide.target, targetName.data(), n);
    interruptSide.target[n] = '\0';
    platform::setEndingSignalHook(onInterruption);
}

void knowOriginal(const FileId& id) {
    interruptSide.original = id;
    interruptSide.originalKnown.store(true);
}

// The working file no longer stands under its name as this run's (renamed into place).
void workFileGone() { interruptSide.workOurs.store(false); }

// A new working file, never one that is there (a user's file of that name is theirs) and
// never through a link. What it holds takes the file's name, so it takes the file's
// permissions too (a private file stays private), writable by its owner until it is
// closed, so that the next pass can write it again.
int createWorkFile(std::string_view position, const FileId& file) {
    int fd, err;
    {
        platform::EndingSignalsHeld held;  // made and noted as the run's own in one step
        fd = platform::openDos(WorkFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
        err = errno;
        struct stat st{};
        if (fd >= 0 && fstat(fd, &st) == 0) {
            interruptSide.workDev = st.st_dev;
            interruptSide.workIno = st.st_ino;
            interruptSide.workOurs.store(true);
        }
    }
    if (fd < 0) fatalErrno(err, position);
    fchmod(fd, (file.mode & 0777) | S_IWUSR);
    return fd;
}

// The run's own working file again, emptied; anything else in its place is refused.
int reopenWorkFile(std::string_view position) {
    int fd = platform::openDos(WorkFile, O_WRONLY | O_NOFOLLOW);
    if (fd < 0) fatalErrno(errno, position);
    struct stat st{};
    if (fstat(fd, &st) != 0 || !interruptSide.workOurs.load() || st.st_dev != interruptSide.workDev ||
        st.st_ino != interruptSide.workIno) {
        ::close(fd);
        fatal("Path/File access error", position);
    }
    if (ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        fatalErrno(err, position);
    }
    return fd;
}

// Closes a written file; a close that fails loses what it held, as a full disk does.
FileId closeWritten(Descriptor& out, LineWriter& writer, const FileId& file, std::string_view position) {
    writer.flush();
    fchmod(out.fd, file.mode & 0777);
    struct stat st{};
    fstat(out.fd, &st);
    int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0) fatalErrno(errno, position);
    return idOf(st);
}

// Copies lines from one file to the other until count lines are copied or the source
// ends, whichever comes first; returns how many it copied.
long copyLines(LineReader& in, LineWriter& out, long count) {
    long copied = 0;
    for (; copied < count && !in.atEnd(); ++copied) {
        in.readLine([&](std::string_view piece) { out.write(piece); });
        out.endLine();
    }
    return copied;
}

// Whether the file is converted art, by the platform's rule.
bool convertedArt(int fd, std::string_view position) {
    bool converted = false;
    if (!platform::isConvertedArt(fd, converted)) fatalErrno(errno, position);
    return converted;
}

// The trailer with the record's file size set to the text's, and its line count to the
// result's where it counted the file's lines (or one more, for the row the cursor ends
// on); a count that speaks of the picture (art drawn by moving the cursor) stays.
std::string updatedSauce(const platform::Sauce& sauce, uint64_t textSize, long linesBefore, long linesAfter) {
    uint32_t size = textSize <= UINT32_MAX ? static_cast<uint32_t>(textSize) : sauce.fileSize;
    uint16_t lines = sauce.tInfo[1];
    const long margin = lines - linesBefore;
    if ((margin == 0 || margin == 1) && linesAfter + margin <= UINT16_MAX)
        lines = static_cast<uint16_t>(linesAfter + margin);
    return sauce.updated(size, lines);
}

// A file of the run's own names that is there already is the user's: the run names it
// and stops before anything is made.
void refuseIfThere(std::string_view dosName, std::string_view position) {
    std::string onDisk = platform::resolveDosName(dosName);
    if (!platform::exists(onDisk)) return;
    sayLine(onDisk + " is in the way: move it away, then run ZAPTAIL again.");
    fatal("File already exists", position);
}

// The commands take one plain name: no directory (a rename keeps the file where it is),
// no drive and no blank.
bool commandsCanName(std::string_view name) { return name.find_first_of("/\\: \t") == std::string_view::npos; }

// The name as typed, blanks before and after it removed. A file that is there keeps the
// name it has on disk, letter case included, so that every command names it exactly.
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

void showCredits() {
    struct CreditLine {
        const char* author;
        const char* label;
        const char* value;
    };
    constexpr CreditLine lines[] = {
        {"Ink Ghost            ", "SysOp    : ", "The Lantern BBS"},
        {"                     ", "President: ", "Halftone Union"},
        {"                     ", "Artist   : ", "VELDRA:"},
    };
    setForeground(4);
    sayLine("");
    sayLine("ZAPTAiL, the ANSi trimmer of VELDRA");
    for (const CreditLine& l : lines) {
        setForeground(15);
        say(l.author);
        setForeground(7);
        say("- ");
        setForeground(1);
        say(l.label);
        setForeground(9);
        sayLine(l.value);
    }
}

}  // namespace

int zaptailMain(const std::vector<std::string>& args) {
    platform::setProgramName(ProgramName);

    // The file to trim.
    const std::string targetName = takeTargetName(args);
    if (targetName.empty()) {
        setColour(LightBlueOnBlack);
        sayLine("You MUST specify a filename!");
        sayLine(" ex. ZAPTAIL KOOLFiLE.ANS");
        return platform::UsageExitStatus;
    }

    // The file as it is now.
    armInterruption(targetName);
    setColour(LightBlueOnBlack);
    sayLine("This is your current ANSi:");
    pause();
    setColour(LightGreyOnBlack);
    platform::RunCommand("type " + targetName, "first display");
    setColour(LightBlueOnBlack);
    sayLine("Editing ANSi");

    // Counting pass. Before the working file is made, everything that would let a later
    // command lose the file is refused, so that a refusal leaves every file as it was.
    long lineCount = 0;
    // The last line that shows something, which no cut may reach; the file's last line
    // counts only with a line end, as a cut of that line is what the trimmer is for.
    long lastShowing = 0;
    bool converted = false;
    std::optional<platform::Sauce> sauce;
    FileId original;
    {
        Descriptor in(openForReading(targetName, "counting pass"));
        struct stat st{};
        fstat(in.fd, &st);
        original = idOf(st);
        knowOriginal(original);
        struct stat link{};
        if (lstat(platform::resolveDosName(targetName).c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            fatal("Path/File access error", "counting pass");
        // The working file and the backup cannot be trimmed: both names are taken by
        // the run itself.
        if (!commandsCanName(targetName) || platform::equalsIgnoringCase(targetName, WorkFile) || holds(WorkFile, original))
            fatal("Bad file name", "counting pass");
        // Two files whose names differ only in letter case are one name to the commands:
        // the result could not take the file's name back.
        if (platform::findFiles(targetName).size() > 1) fatal("Bad file name", "counting pass");
        // A working file that is there is the user's: emptying it would lose it. A rename
        // never replaces: with a backup already there, the file as it was would end up
        // nowhere.
        refuseIfThere(WorkFile, "counting pass");
        refuseIfThere(BackupFile, "backup");

        converted = convertedArt(in.fd, "counting pass");
        sauce = platform::readSauce(in.fd);
        Descriptor out(createWorkFile("counting pass", original));
        LineReader reader(in.fd, "counting pass", converted);
        while (!reader.atEnd()) {
            ShowScan scan;
            reader.readLine([&](std::string_view piece) { scan.feed(piece); });
            ++lineCount;
            if (scan.shows() && reader.lineEnded()) lastShowing = lineCount;
        }
    }

    // First copy: every line but the last, unless that one must stay.
    const long onceCutLines = lastShowing == lineCount ? lineCount : lineCount - 1;
    FileId onceCut;
    {
        Descriptor in(openForReading(targetName, "first copy"));
        Descriptor out(reopenWorkFile("first copy"));
        LineReader reader(in.fd, "first copy", converted);
        LineWriter writer(out.fd, "first copy");
        copyLines(reader, writer, onceCutLines);
        onceCut = closeWritten(out, writer, original, "first copy");
    }

    // The file as it was becomes the backup, the once-cut copy takes its name.
    platform::RunCommand("ren " + targetName + " " + BackupFile, "backup");
    if (!holdsUnchanged(BackupFile, original) || holds(targetName, original))
        fatal("Path/File access error", "backup");
    platform::RunCommand(std::string("ren ") + WorkFile + " " + targetName, "backup");
    if (!holds(targetName, onceCut)) fatal("Path/File access error", "backup");
    workFileGone();

    // Empty-line count.
    long emptyCount = 0;
    {
        Descriptor in(openForReading(targetName, "empty-line count"));
        LineReader reader(in.fd, "empty-line count");
        while (!reader.atEnd())
            if (reader.readLine([](std::string_view) {})) ++emptyCount;
        say(" " + std::to_string(emptyCount) + " ");
        platform::machine().screen().lineEnd();
    }

    // Final copy: the first KeepCount lines, never fewer than reach the last line that
    // shows something, and the reset line. Lines the once-cut copy lacks are in the
    // backup, the file as it was. A SAUCE trailer follows, brought up to date.
    const long keepCount = std::max(lineCount - emptyCount, lastShowing);
    const bool fromBackup = keepCount > onceCutLines;
    FileId result;
    {
        Descriptor in(openForReading(fromBackup ? BackupFile : targetName.c_str(), "final copy"));
        Descriptor out(createWorkFile("final copy", original));
        LineReader reader(in.fd, "final copy", fromBackup && converted);
        LineWriter writer(out.fd, "final copy");
        const long copied = copyLines(reader, writer, keepCount);
        writer.write(ResetTail);
        if (sauce) writer.write(updatedSauce(*sauce, writer.written(), lineCount, copied + 1));
        result = closeWritten(out, writer, original, "final copy");
    }

    // The finished release.
    setColour(LightBlueOnBlack);
    sayLine("Now look at the finished release.");
    pause();
    setColour(LightGreyOnBlack);
    platform::RunCommand(std::string("type ") + WorkFile, "second display");

    // The result takes the file's name. Only the once-cut copy is ever deleted,
    // and only while the backup holds the file as it was.
    if (!holdsUnchanged(BackupFile, original) || !holds(targetName, onceCut) || !holdsUnchanged(WorkFile, result))
        fatal("Path/File access error", "result");
    platform::RunCommand("del " + targetName, "result");
    platform::RunCommand(std::string("ren ") + WorkFile + " " + targetName, "result");
    if (!holds(targetName, result)) fatal("Path/File access error", "result");
    workFileGone();

    // Signed off.
    showCredits();
    return 0;
}

}  // namespace zaptail
