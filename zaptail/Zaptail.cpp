#include "Zaptail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "Ascii.h"
#include "DosFiles.h"
#include "ErrorReport.h"
#include "HostFiles.h"
#include "Machine.h"
#include "RunCommand.h"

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

bool existsAnyKind(std::string_view dosName) { return platform::exists(platform::resolveDosName(dosName)); }

// Lines as DOS text files have them: a CR ends a line, an LF right after it belongs to
// that end, any other LF is part of the line; the first Ctrl-Z ends the file. A line of
// any length passes through in pieces, so memory stays the same.
class LineReader {
public:
    LineReader(int fd, std::string_view position) : fd_(fd), position_(position), buf_(new char[BufferSize]) {}

    bool atEnd() { return !available(); }

    // Hands the next line's bytes to sink in pieces; returns whether it was empty
    // (nothing, or only blanks and tabs).
    template <typename Sink>
    bool readLine(Sink&& sink) {
        bool empty = true;
        while (available()) {
            const char* from = buf_.get() + pos_;
            size_t n = len_ - pos_;
            const char* cr = static_cast<const char*>(std::memchr(from, CR, n));
            size_t piece = cr ? static_cast<size_t>(cr - from) : n;
            if (empty) empty = blank(from, piece);
            sink(std::string_view(from, piece));
            pos_ += piece;
            if (cr) {
                ++pos_;
                skipLf_ = true;
                break;
            }
        }
        return empty;
    }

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
            if (ended_) return false;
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
        if (n == 0) ended_ = true;
        if (const void* z = std::memchr(buf_.get(), CtrlZ, len_)) {
            len_ = static_cast<size_t>(static_cast<const char*>(z) - buf_.get());
            ended_ = true;  // nothing at or after the Ctrl-Z is read
        }
    }

    int fd_;
    std::string_view position_;
    std::unique_ptr<char[]> buf_;
    size_t pos_ = 0, len_ = 0;
    bool ended_ = false, skipLf_ = false;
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
    void endLine() { write("\r\n"); }

    void flush() {
        writeAll(std::string_view(buf_.get(), used_));
        used_ = 0;
    }

private:
    void writeAll(std::string_view bytes) {
        if (int err = platform::writeAll(fd_, bytes)) fatalErrno(err, position_);
    }

    int fd_;
    std::string_view position_;
    std::unique_ptr<char[]> buf_;
    size_t used_ = 0;
};

int openForReading(std::string_view dosName, std::string_view position) {
    int fd = platform::openDos(dosName, O_RDONLY);
    if (fd < 0) fatalErrno(errno, position);
    return fd;
}

// Created, or emptied when it is there; never through a link. What it holds takes the
// file's name, so it takes the file's permissions too (a private file stays private),
// writable by its owner until it is closed, so that a run left half-way can be run again.
int openWorkFile(std::string_view position, const FileId& file) {
    int fd = platform::openDos(WorkFile, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
    if (fd < 0) fatalErrno(errno, position);
    fchmod(fd, (file.mode & 0777) | S_IWUSR);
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
// ends, whichever comes first.
void copyLines(LineReader& in, LineWriter& out, long count) {
    for (long copied = 0; copied < count && !in.atEnd(); ++copied) {
        in.readLine([&](std::string_view piece) { out.write(piece); });
        out.endLine();
    }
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
    setProgramName(ProgramName);

    // The file to trim.
    const std::string targetName = takeTargetName(args);
    if (targetName.empty()) {
        setColour(LightBlueOnBlack);
        sayLine("You MUST specify a filename!");
        sayLine(" ex. ZAPTAIL KOOLFiLE.ANS");
        return platform::UsageExitStatus;
    }

    // The file as it is now.
    setColour(LightBlueOnBlack);
    sayLine("This is your current ANSi:");
    pause();
    setColour(LightGreyOnBlack);
    RunCommand("type " + targetName, "first display");
    setColour(LightBlueOnBlack);
    sayLine("Editing ANSi");

    // Counting pass. Before the working file is made, everything that would let a later
    // command lose the file is refused, so that a refusal leaves every file as it was.
    long lineCount = 0;
    FileId original;
    {
        Descriptor in(openForReading(targetName, "counting pass"));
        struct stat st{};
        fstat(in.fd, &st);
        original = idOf(st);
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
        // A rename never replaces: with a backup already there, the file as it was
        // would end up nowhere.
        if (existsAnyKind(BackupFile)) fatal("File already exists", "backup");

        Descriptor out(openWorkFile("counting pass", original));
        LineReader reader(in.fd, "counting pass");
        while (!reader.atEnd()) {
            reader.readLine([](std::string_view) {});
            ++lineCount;
        }
    }

    // First copy: every line but the last.
    FileId onceCut;
    {
        Descriptor in(openForReading(targetName, "first copy"));
        Descriptor out(openWorkFile("first copy", original));
        LineReader reader(in.fd, "first copy");
        LineWriter writer(out.fd, "first copy");
        copyLines(reader, writer, lineCount - 1);
        onceCut = closeWritten(out, writer, original, "first copy");
    }

    // The file as it was becomes the backup, the once-cut copy takes its name.
    RunCommand("ren " + targetName + " " + BackupFile, "backup");
    if (!holdsUnchanged(BackupFile, original) || holds(targetName, original))
        fatal("Path/File access error", "backup");
    RunCommand(std::string("ren ") + WorkFile + " " + targetName, "backup");
    if (!holds(targetName, onceCut)) fatal("Path/File access error", "backup");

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

    // Final copy: the first KeepCount lines and the reset line. Without an empty
    // line the once-cut copy lacks the last line that KeepCount still counts; it is
    // there in the backup, so the art keeps its last line.
    const long keepCount = lineCount - emptyCount;
    FileId result;
    {
        Descriptor in(openForReading(emptyCount == 0 ? BackupFile : targetName.c_str(), "final copy"));
        Descriptor out(openWorkFile("final copy", original));
        LineReader reader(in.fd, "final copy");
        LineWriter writer(out.fd, "final copy");
        copyLines(reader, writer, keepCount);
        writer.write(ResetTail);
        result = closeWritten(out, writer, original, "final copy");
    }

    // The finished release.
    setColour(LightBlueOnBlack);
    sayLine("Now look at the finished release.");
    pause();
    setColour(LightGreyOnBlack);
    RunCommand(std::string("type ") + WorkFile, "second display");

    // The result takes the file's name. Only the once-cut copy is ever deleted,
    // and only while the backup holds the file as it was.
    if (!holdsUnchanged(BackupFile, original) || !holds(targetName, onceCut) || !holdsUnchanged(WorkFile, result))
        fatal("Path/File access error", "result");
    RunCommand("del " + targetName, "result");
    RunCommand(std::string("ren ") + WorkFile + " " + targetName, "result");
    if (!holds(targetName, result)) fatal("Path/File access error", "result");

    // Signed off.
    showCredits();
    return 0;
}

}  // namespace zaptail
