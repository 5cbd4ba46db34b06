// Art on the local screen: the kit's own ANSI and AVATAR interpreters (the local console
// knows no escape codes), and art files shown in chunks on both screens. The caller
// always gets the bytes unchanged; only the local screen is interpreted.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "DoorKit.h"
#include "DosFiles.h"
#include "ErrorReport.h"

namespace doorkit {

namespace {

constexpr unsigned char Esc = 27;
constexpr unsigned char AvatarCommand = 22;
constexpr unsigned char AvatarRepeat = 25;
constexpr unsigned char FormFeed = 12;

// The longest text the kit's writers take, and where a long line's tail is searched for
// the start of a sequence that must not be cut.
constexpr std::size_t ChunkLimit = 255;
constexpr std::size_t TailStart = 199;  // 0-based: characters 200 to 255
constexpr std::size_t ReadBufferSize = 5000;

constexpr uint8_t pcColourOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool isFinal(unsigned char c) {
    switch (c) {
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'J': case 'K':
    case 'f': case 'm': case 's': case 'u':
        return true;
    default:
        return false;
    }
}

uint8_t low8(std::string_view text) { return uint8_t(textToNumber(text)); }

void putChar(unsigned char c) {
    if (c == 7 && !door().localBell) return;
    platform::machine().screen().teletype(c);
}

void putChars(std::string_view text) {
    for (unsigned char c : text) putChar(c);
}

void selectRendition(std::string_view params) {
    DoorState& d = door();
    platform::Screen& screen = platform::machine().screen();
    uint8_t a = screen.attribute();
    if (d.blinkOn) a = uint8_t(a - 128);
    if (d.boldOn) a = uint8_t(a - 8);
    uint8_t fg = a % 16;
    uint8_t bg = a / 16;
    std::size_t start = 0;
    for (;;) {
        std::size_t semi = params.find(';', start);
        std::string_view part = params.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
        uint8_t n = low8(part);
        if (n == 0) {
            fg = 7, bg = 0, d.boldOn = false, d.blinkOn = false;
        } else if (n == 1) {
            d.boldOn = true;
        } else if (n == 4) {
            fg = 4;  // red, not underline: the kit's own reading
        } else if (n == 5) {
            d.blinkOn = true;
        } else if (n == 7) {
            fg = 0, bg = 7, d.boldOn = false, d.blinkOn = false;
        } else if (n == 8) {
            fg = 0, bg = 0, d.boldOn = false, d.blinkOn = false;
        } else if (n >= 30 && n <= 37) {
            fg = pcColourOfAnsi[n - 30];
        } else if (n >= 40 && n <= 47) {
            bg = pcColourOfAnsi[n - 40];
        }
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    screen.setAttribute(uint8_t(bg * 16 + fg + (d.boldOn ? 8 : 0) + (d.blinkOn ? 128 : 0)));
}

void cursorPosition(std::string_view params) {
    platform::Screen& screen = platform::machine().screen();
    int row = 1, column = 1;
    if (!params.empty()) {
        std::size_t semi = params.find(';');
        if (semi == std::string_view::npos) {
            row = low8(params);
        } else {
            row = low8(params.substr(0, semi));
            column = low8(params.substr(semi + 1));
        }
        if (row == 0) row = 1;
        if (column == 0) column = 1;
    }
    // Window-relative; the screen ignores a position outside the window.
    screen.gotoXY(column, row);
}

void ansiAction(unsigned char final, std::string_view params) {
    DoorState& d = door();
    platform::Screen& screen = platform::machine().screen();
    switch (final) {
    case 'H': case 'f': cursorPosition(params); break;
    case 'A': case 'B': case 'C': case 'D': {
        uint8_t count = low8(params);
        if (count == 0) count = 1;
        static constexpr char direction[] = {'U', 'D', 'R', 'L'};
        moveCursor(count, direction[final - 'A']);
        break;
    }
    case 'J': screen.clearWindow(); break;
    case 'K': screen.clearToEndOfLine(); break;
    case 's':
        d.savedCursorX = uint8_t(screen.cursorX());
        d.savedCursorY = uint8_t(screen.cursorY());
        break;
    case 'u': screen.gotoXY(d.savedCursorX, d.savedCursorY); break;
    case 'm': selectRendition(params); break;
    }
}

void drawAnsi(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = text[i];
        if (c != Esc || i + 1 >= text.size() || text[i + 1] != '[') {
            putChar(c);
            ++i;
            continue;
        }
        // Every character up to the first final letter is a parameter, unknown finals
        // and all, so an unsupported sequence runs on into the next one.
        std::size_t start = i + 2, end = start;
        while (end < text.size() && !isFinal(static_cast<unsigned char>(text[end]))) ++end;
        if (end == text.size()) {
            // Cut off before its final letter: shown as the characters it came as.
            putChars(text.substr(i));
            return;
        }
        ansiAction(static_cast<unsigned char>(text[end]), text.substr(start, end - start));
        i = end + 1;
    }
}

void drawAvatar(std::string_view text) {
    DoorState& d = door();
    platform::Screen& screen = platform::machine().screen();
    std::size_t n = text.size();
    std::size_t i = 0;
    // A command whose argument bytes lie past the text's end is drawn as its characters,
    // as an ANSI sequence cut off is.
    auto literal = [&](std::size_t count) {
        putChars(text.substr(i, count));
        i += count;
    };
    while (i < n) {
        unsigned char c = text[i];
        if (c == FormFeed) {
            screen.setAttribute(3);
            screen.clearWindow();
            ++i;
        } else if (c == AvatarCommand && i + 1 < n) {
            unsigned char command = text[i + 1];
            switch (command) {
            case 1:
                if (i + 2 >= n) return literal(n - i);
                screen.setAttribute(uint8_t(text[i + 2]));
                i += 3;
                break;
            case 2:
                d.blinkOn = true;
                if (screen.attribute() < 128) screen.setAttribute(uint8_t(screen.attribute() + 128));
                i += 2;
                break;
            case 3: moveCursor(1, 'U'); i += 2; break;
            case 4: moveCursor(1, 'D'); i += 2; break;
            case 5: moveCursor(1, 'L'); i += 2; break;
            case 6: moveCursor(1, 'R'); i += 2; break;
            case 7: screen.clearToEndOfLine(); i += 2; break;
            case 8:
                if (i + 3 >= n) return literal(n - i);
                screen.gotoXY(uint8_t(text[i + 3]), uint8_t(text[i + 2]));
                i += 4;
                break;
            default: literal(2); break;
            }
        } else if (c == AvatarRepeat && i + 1 < n) {
            if (i + 2 >= n) return literal(n - i);
            putChars(repeatText(text.substr(i + 1, 1), uint8_t(text[i + 2])));
            i += 3;
        } else {
            putChar(c);
            ++i;
        }
    }
}

void writeInterpreted(std::string_view text, int16_t lineEnds, EmulationMode mode, void (*draw)(std::string_view)) {
    if (!checkReady()) return;
    DoorState& d = door();
    if (d.emulation != mode) {
        d.result = ResultCode::WrongEmulation;
        return;
    }
    if (d.localOutput) draw(text);
    writeRemoteLine(text, lineEnds);
    if (d.localOutput)
        for (int i = 0; i < lineEnds; ++i) platform::machine().screen().lineEnd();
}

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

}  // namespace

void writeAnsiText(std::string_view text, int16_t lineEnds) {
    writeInterpreted(text, lineEnds, EmulationMode::Ansi, drawAnsi);
}

void writeAvatarText(std::string_view text, int16_t lineEnds) {
    writeInterpreted(text, lineEnds, EmulationMode::Avatar, drawAvatar);
}

void displayFile(std::string_view fileName, EmulationMode kind) {
    if (!checkReady()) return;
    DoorState& d = door();
    int fd = platform::openDos(fileName, O_RDONLY | O_CLOEXEC);
    struct stat info{};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0) ::close(fd);
        d.result = ResultCode::FileNotOpened;
        return;
    }
    FileBytes file(fd, std::string(fileName));
    uint64_t size = uint64_t(info.st_size);
    uint64_t read = 0;
    std::string carry;
    do {
        std::string chunk = std::move(carry);
        carry.clear();
        bool ended = false;
        while (read < size && !ended && chunk.size() < ChunkLimit) {
            unsigned char byte;
            if (!file.next(byte)) {
                size = read;  // shrank while shown: its end is here
                break;
            }
            ++read;
            chunk += char(byte);
            std::size_t n = chunk.size();
            if (n >= 2 && ((chunk[n - 2] == '\r' && chunk[n - 1] == '\n') || (chunk[n - 2] == '\n' && chunk[n - 1] == '\r')))
                ended = true;
            // The pair is the argument of an AVATAR command, not a line end.
            if (kind == EmulationMode::Avatar && n >= 4 && chunk[n - 4] == char(AvatarCommand)) ended = false;
        }
        if (ended) chunk.resize(chunk.size() - 2);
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
        switch (kind) {
        case EmulationMode::Plain: writeLine(chunk, lineEnds); break;
        case EmulationMode::Ansi: writeAnsiText(chunk, lineEnds); break;
        case EmulationMode::Avatar: writeAvatarText(chunk, lineEnds); break;
        }
    } while ((read < size || !carry.empty()) && d.online);
}

void showFile(std::string_view fileName) { displayFile(fileName, door().emulation); }

}  // namespace doorkit
