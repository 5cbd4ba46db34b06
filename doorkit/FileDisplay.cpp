// Art files shown in chunks on both screens, memory the same for any size of file.
#include "FileDisplay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "DisplayPace.h"
#include "DoorSession.h"
#include "DoorState.h"
#include "Link.h"
#include "Output.h"
#include "TextDisplay.h"
#include "ArtText.h"
#include "DosFiles.h"
#include "ErrorReport.h"
#include "HostFiles.h"
#include "Machine.h"
#include "Sauce.h"

namespace doorkit {

namespace {

constexpr unsigned char Esc = 27;
constexpr unsigned char AvatarCommand = 22;

// The longest text the kit's writers take, and where a long line's tail is searched for
// the start of a sequence that must not be cut.
constexpr std::size_t ChunkLimit = 255;
constexpr std::size_t TailStart = 199;  // 0-based: characters 200 to 255
constexpr std::size_t ReadBufferSize = 5000;

// Where a cut chunk's tail holds the start of a sequence, the sequence goes to the next
// chunk whole.
bool startsSequence(EmulationMode kind, unsigned char first, unsigned char second) {
    if (kind == EmulationMode::Ansi) return first == Esc && second == '[';
    return first == AvatarCommand && second >= 1 && second <= 8;
}

// The file's bytes through a fixed buffer, so memory stays the same for any size.
class FileBytes {
public:
    FileBytes(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    ~FileBytes() { ::close(fd_); }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // False at the file's real end, which may come before the size taken at the start.
    bool next(unsigned char& byte) {
        if (at_ == filled_) {
            ssize_t got;
            do got = ::read(fd_, buffer_, sizeof buffer_);
            while (got < 0 && errno == EINTR);
            if (got < 0) {
                int err = errno;
                ::close(fd_);
                fd_ = -1;
                platform::runtimeError(platform::dosErrorNumber(err), "read " + name_);
            }
            if (got == 0) return false;
            filled_ = std::size_t(got);
            at_ = 0;
        }
        byte = buffer_[at_++];
        return true;
    }

private:
    int fd_;
    std::string name_;
    unsigned char buffer_[ReadBufferSize];
    std::size_t filled_ = 0, at_ = 0;
};

// A name that is a host file as it stands opens as it is, so that a host name DOS would
// read otherwise (a backslash or a quote in it) still opens that file; any other name
// by the DOS rules. Only regular files, never waiting on a pipe or a device.
int openArt(std::string_view fileName) {
    std::string exact(fileName);
    struct stat info{};
    if (exact.find('\0') == std::string::npos && ::stat(exact.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        int fd = platform::openRegular(exact, O_RDONLY);
        if (fd >= 0) return fd;
    }
    return platform::openDos(fileName, O_RDONLY | O_CLOEXEC);
}

}  // namespace

void displayFile(std::string_view fileName, EmulationMode kind) {
    if (!checkReady()) return;
    DoorState& d = door();
    int fd = openArt(fileName);
    struct stat info{};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0) ::close(fd);
        d.result = ResultCode::FileNotOpened;
        return;
    }
    uint64_t size = uint64_t(info.st_size);
    bool converted = false;
    auto sauce = platform::readSauce(fd);
    // Art drawn with iCE colours shows so locally; the caller's terminal decides for itself.
    if (kind != EmulationMode::Plain && kind == callerLink().emulation)
        platform::machine().screen().setBrightBackgrounds(sauce && sauce->iceColours());
    if (kind == EmulationMode::Avatar) {
        // A 26 in AVATAR art may be a command's argument (a repeat count, a colour): the
        // text ends at a whole trailer, not at the first Ctrl-Z, and CR and LF keep their rule.
        if (sauce) size = sauce->offset;
    } else {
        platform::ArtText text;
        if (!platform::measureArtText(fd, text)) {
            int err = errno;
            ::close(fd);
            platform::runtimeError(platform::dosErrorNumber(err), "read " + std::string(fileName));
        }
        size = text.length;
        converted = text.converted;
    }
    FileBytes file(fd, std::string(fileName));
    std::optional<platform::Pace> pace;
    if (displayPace() != 0) pace.emplace(displayPace(), keyEndsPace);
    uint64_t read = 0;
    std::string carry;
    do {
        std::string chunk = std::move(carry);
        carry.clear();
        bool ended = false;
        std::size_t lineEnd = 2;
        while (read < size && !ended && chunk.size() < ChunkLimit) {
            unsigned char byte;
            if (!file.next(byte)) {
                size = read;  // shrank while shown: its end is here
                break;
            }
            ++read;
            chunk += char(byte);
            std::size_t n = chunk.size();
            if (converted) {
                ended = byte == '\n';
                lineEnd = 1;
            } else if (n >= 2 && ((chunk[n - 2] == '\r' && chunk[n - 1] == '\n') || (chunk[n - 2] == '\n' && chunk[n - 1] == '\r'))) {
                ended = true;
            }
            // The pair is the argument of an AVATAR command, not a line end.
            if (kind == EmulationMode::Avatar && n >= 4 && chunk[n - 4] == char(AvatarCommand)) ended = false;
        }
        if (ended) chunk.resize(chunk.size() - lineEnd);
        if (chunk.size() == ChunkLimit && kind != EmulationMode::Plain) {
            std::string tail = chunk.substr(TailStart);
            chunk.resize(TailStart);
            std::size_t k = 0;
            while (k < tail.size() &&
                   !(k + 1 < tail.size() && startsSequence(kind, tail[k], tail[k + 1])))
                chunk += tail[k++];
            carry = tail.substr(k);
        }
        chunk = d.textFilter(chunk);
        int16_t lineEnds = ended ? 1 : 0;
        // The hand-off to the caller and the local screen.
        if (pace && pace->paced()) {
            handOffPaced(chunk, lineEnds, kind, *pace);
            continue;
        }
        switch (kind) {
        case EmulationMode::Plain: writeLine(chunk, lineEnds); break;
        case EmulationMode::Ansi: writeAnsiText(chunk, lineEnds); break;
        case EmulationMode::Avatar: writeAvatarText(chunk, lineEnds); break;
        }
    } while ((read < size || !carry.empty()) && callerLink().online);
}

void showFile(std::string_view fileName) { displayFile(fileName, callerLink().emulation); }

}  // namespace doorkit
