#include "Sauce.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "DosFiles.h"

namespace platform {

namespace {

constexpr std::string_view RecordId = "SAUCE00";
constexpr std::string_view CommentId = "COMNT";
constexpr std::size_t CommentLine = 64;
constexpr char CtrlZ = '\x1a';

// Record offsets.
constexpr std::size_t TitleAt = 7, AuthorAt = 42, GroupAt = 62, DateAt = 82, FileSizeAt = 90;
constexpr std::size_t DataTypeAt = 94, FileTypeAt = 95, TInfoAt = 96, CommentsAt = 104;
constexpr std::size_t FlagsAt = 105, FontAt = 106;

constexpr uint8_t CharacterArt = 1, BinaryText = 5;

std::string padded(std::string_view field) {
    std::size_t end = field.find_last_not_of(std::string_view(" \0", 2));
    return std::string(field.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

uint16_t le16(std::string_view b, std::size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

uint32_t le32(std::string_view b, std::size_t at) {
    return uint32_t(le16(b, at)) | uint32_t(le16(b, at + 2)) << 16;
}

void putLe(std::string& b, std::size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

bool Sauce::iceColours() const {
    // Only text modes have a blink bit to read otherwise.
    bool text = (dataType == CharacterArt && fileType <= 2) || dataType == BinaryText;
    return text && (flags & 1) != 0;
}

bool Sauce::hasLineCount() const {
    if (dataType != CharacterArt) return false;
    // ASCII, ANSI, ANSI animation, PCBoard, AVATAR and TundraDraw give width and lines.
    return fileType <= 2 || fileType == 4 || fileType == 5 || fileType == 8;
}

std::string Sauce::updated(uint32_t newFileSize, uint16_t newLines) const {
    std::string out = bytes;
    if (out.size() < SauceRecordSize) return out;  // not one findSauce gave
    std::size_t record = out.size() - SauceRecordSize;
    putLe(out, record + FileSizeAt, newFileSize, 4);
    if (hasLineCount()) putLe(out, record + TInfoAt + 2, newLines, 2);
    return out;
}

std::optional<Sauce> findSauce(std::string_view tail, uint64_t tailOffset) {
    if (tail.size() < SauceRecordSize) return std::nullopt;
    const std::size_t recordAt = tail.size() - SauceRecordSize;
    std::string_view record = tail.substr(recordAt);
    if (record.substr(0, RecordId.size()) != RecordId) return std::nullopt;

    // The record stands on its own, as the readers of the field take it: a comment block
    // that is not where its count says leaves it without comments, and the Ctrl-Z before
    // the trailer may be missing.
    std::size_t lines = uint8_t(record[CommentsAt]);
    std::size_t block = CommentId.size() + lines * CommentLine;
    if (lines == 0 || block > recordAt || tail.substr(recordAt - block, CommentId.size()) != CommentId)
        lines = block = 0;
    std::string_view comments = tail.substr(recordAt - block, block);
    std::size_t start = recordAt - block;
    if (start > 0 && tail[start - 1] == CtrlZ) --start;

    Sauce s;
    s.title = padded(record.substr(TitleAt, 35));
    s.author = padded(record.substr(AuthorAt, 20));
    s.group = padded(record.substr(GroupAt, 20));
    s.date = padded(record.substr(DateAt, 8));
    s.fileSize = le32(record, FileSizeAt);
    s.dataType = uint8_t(record[DataTypeAt]);
    s.fileType = uint8_t(record[FileTypeAt]);
    for (int i = 0; i < 4; ++i) s.tInfo[i] = le16(record, TInfoAt + 2 * i);
    s.flags = uint8_t(record[FlagsAt]);
    std::string_view font = record.substr(FontAt, 22);
    s.fontName = std::string(font.substr(0, font.find('\0')));
    for (std::size_t i = 0; i < lines; ++i)
        s.comments.push_back(padded(comments.substr(CommentId.size() + i * CommentLine, CommentLine)));
    s.offset = tailOffset + start;
    s.bytes = std::string(tail.substr(start));
    return s;
}

namespace {

bool readAt(int fd, std::string& out, std::size_t n, uint64_t at) {
    out.assign(n, '\0');
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, out.data() + got, n - got, off_t(at + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += std::size_t(r);
    }
    return true;
}

}  // namespace

std::optional<Sauce> readSauce(int fd) {
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < off_t(SauceRecordSize)) return std::nullopt;
    uint64_t size = uint64_t(info.st_size);
    // Most art has no record: one small read tells.
    std::string tail;
    if (!readAt(fd, tail, SauceRecordSize, size - SauceRecordSize) || tail.substr(0, RecordId.size()) != RecordId)
        return std::nullopt;
    // Then enough of the end for the comments it counts and a Ctrl-Z, as far as the file goes.
    std::size_t lines = uint8_t(tail[CommentsAt]);
    uint64_t length = std::min<uint64_t>(size, 1 + (lines == 0 ? 0 : CommentId.size() + lines * CommentLine) + SauceRecordSize);
    if (!readAt(fd, tail, std::size_t(length), size - length)) return std::nullopt;
    return findSauce(tail, size - length);
}

bool readSauceOf(std::string_view dosName, std::optional<Sauce>& sauce) {
    int fd = openDos(dosName, O_RDONLY);
    if (fd < 0) return false;
    sauce = readSauce(fd);
    ::close(fd);
    return true;
}

}  // namespace platform
