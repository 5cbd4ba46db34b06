// Lines as the trimmer's passes read and write them: DOS text files, or converted art.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zaptail {

// Lines as DOS text files have them: a CR ends a line, an LF right after it belongs to
// that end, any other LF is part of the line; the first Ctrl-Z ends the file, and so does
// textEnd, where a SAUCE trailer begins. Converted art (no CR at all) has each LF as its
// line end instead. A line of any length passes through in pieces, so memory stays the
// same. A read that fails ends the run, naming file.
class LineReader {
public:
    LineReader(int fd, std::string_view position, std::string_view file, bool lfEnds = false,
               uint64_t textEnd = UINT64_MAX);

    bool atEnd() { return !available(); }

    // Hands the next line's bytes to sink in pieces; returns whether it was empty
    // (nothing, or only blanks and tabs).
    template <typename Sink>
    bool readLine(Sink&& sink);

    // The line last read had a line end (only the file's last line can lack one).
    bool lineEnded() const { return ended_; }

private:
    // Makes at least one byte of the file available unless it has ended.
    bool available();
    void refill();
    // The piece from pos_ up to the next line end or the end of what is read; whether a
    // line end follows it.
    std::string_view nextPiece(bool& endFollows) const;

    int fd_;
    std::string_view position_, file_;
    std::unique_ptr<char[]> buf_;
    char end_;
    uint64_t textLeft_;
    size_t pos_ = 0, len_ = 0;
    bool fileEnded_ = false, skipLf_ = false, ended_ = false;
};

// Lines out with CR LF; every failed write (a full disk) ends the run at the pass's
// position, naming file.
class LineWriter {
public:
    LineWriter(int fd, std::string_view position, std::string_view file);

    void write(std::string_view bytes);
    void endLine() { write("\r\n"); }
    // Every byte handed over so far.
    uint64_t written() const { return flushed_ + used_; }
    // The last bytes handed over, as many as a SAUCE record takes (fewer at the start).
    std::string_view lastBytes() const;
    void flush();

private:
    void writeAll(std::string_view bytes);

    int fd_;
    std::string_view position_, file_;
    std::unique_ptr<char[]> buf_;
    size_t used_ = 0;
    uint64_t flushed_ = 0;
    std::string last_;
};

// Copies lines from one file to the other until count lines are copied or the source
// ends, whichever comes first; returns how many it copied.
long copyLines(LineReader& in, LineWriter& out, long count);

bool blankBytes(std::string_view bytes);

template <typename Sink>
bool LineReader::readLine(Sink&& sink) {
    bool empty = true;
    ended_ = false;
    while (available()) {
        std::string_view piece = nextPiece(ended_);
        if (empty) empty = blankBytes(piece);
        sink(piece);
        pos_ += piece.size() + (ended_ ? 1 : 0);
        if (ended_) {
            skipLf_ = end_ == '\r';
            break;
        }
    }
    return empty;
}

}  // namespace zaptail
