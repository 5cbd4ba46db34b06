/*
 * Reads text in blocks and hands it on as pieces of lines, and gathers output in a buffer of the
 * same size. LineReader's readLine asks available() for bytes, which refills the buffer when it
 * runs dry, then takes nextPiece() up to the line end. copyLines joins a reader to a LineWriter,
 * whose buffered bytes reach the file only through flush(), so it must run before the descriptor
 * is closed.
 */
#include "TextLines.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "FileChores.h"
#include "HostFiles.h"
#include "Sauce.h"

namespace zaptail {

namespace {

constexpr char CR = 0x0D, LF = 0x0A, CtrlZ = 0x1A;
constexpr size_t BufferSize = 256 * 1024;

}  // namespace

bool blankBytes(std::string_view bytes) {
    for (char c : bytes)
        if (c != ' ' && c != '\t') return false;
    return true;
}

LineReader::LineReader(int fd, std::string_view position, std::string_view file, bool lfEnds, uint64_t textEnd)
    : fd_(fd), position_(position), file_(file), buf_(new char[BufferSize]), end_(lfEnds ? LF : CR),
      textLeft_(textEnd) {}

std::string_view LineReader::nextPiece(bool& endFollows) const {
    const char* from = buf_.get() + pos_;
    size_t n = len_ - pos_;
    const char* end = static_cast<const char*>(std::memchr(from, end_, n));
    endFollows = end != nullptr;
    return std::string_view(from, end ? static_cast<size_t>(end - from) : n);
}

bool LineReader::available() {
    for (;;) {
        if (pos_ < len_) {
            // The flag outlives a refill, so a CR that ends one block and an LF that opens the
            // next still make one line end, and a final CR LF leaves no extra line.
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

void LineReader::refill() {
    ssize_t n;
    do n = ::read(fd_, buf_.get(), BufferSize);
    while (n < 0 && errno == EINTR);
    if (n < 0) failErrno(errno, position_, file_);
    pos_ = 0;
    len_ = static_cast<size_t>(n);
    // With 1000 bytes of text left and 4096 read, len_ becomes 1000 and reading stops.
    if (len_ >= textLeft_) {
        len_ = static_cast<size_t>(textLeft_);  // the trailer is no text
        fileEnded_ = true;
    }
    textLeft_ -= len_;
    if (n == 0) fileEnded_ = true;
    if (const void* z = std::memchr(buf_.get(), CtrlZ, len_)) {
        len_ = static_cast<size_t>(static_cast<const char*>(z) - buf_.get());
        fileEnded_ = true;  // nothing at or after the Ctrl-Z is read
    }
}

LineWriter::LineWriter(int fd, std::string_view position, std::string_view file)
    : fd_(fd), position_(position), file_(file), buf_(new char[BufferSize]) {}

std::string_view LineWriter::lastBytes() const {
    return std::string_view(last_).substr(last_.size() - std::min(last_.size(), platform::SauceRecordSize));
}

void LineWriter::write(std::string_view bytes) {
    last_.append(bytes.substr(bytes.size() - std::min(bytes.size(), platform::SauceRecordSize)));
    if (last_.size() > 2 * platform::SauceRecordSize) last_.erase(0, last_.size() - platform::SauceRecordSize);
    // Older bytes go out first, so a piece too big for the buffer can be written directly without
    // overtaking them.
    if (used_ + bytes.size() > BufferSize) flush();
    if (bytes.size() >= BufferSize) {
        writeAll(bytes);
        return;
    }
    std::memcpy(buf_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void LineWriter::flush() {
    writeAll(std::string_view(buf_.get(), used_));
    used_ = 0;
}

void LineWriter::writeAll(std::string_view bytes) {
    flushed_ += bytes.size();
    if (int err = platform::writeAll(fd_, bytes)) failErrno(err, position_, file_);
}

long copyLines(LineReader& in, LineWriter& out, long count) {
    long copied = 0;
    // Testing the count first avoids a needless read; a last line without an end gains CR LF.
    for (; copied < count && !in.atEnd(); ++copied) {
        in.readLine([&](std::string_view piece) { out.write(piece); });
        out.endLine();
    }
    return copied;
}

}  // namespace zaptail
