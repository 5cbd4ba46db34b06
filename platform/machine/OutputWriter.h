// The terminal's output while it flows, written on a thread of its own: the program goes
// on with the next frame while the tty takes the last one (a pty's kernel side costs by
// the byte, about what reading and drawing the art costs). Anything else written (a
// paint before a wait, the last paint) comes after all flowing output, written on the
// caller's thread once the writer has caught up, so a wait never finds output pending.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

class OutputWriter {
public:
    explicit OutputWriter(int fd) : fd_(fd) {}
    ~OutputWriter();  // writes what is pending, then ends the thread
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;

    // Bytes while output flows: written here when the writer is idle and they are few (a
    // paced byte, a cell or two: no hand-over costs less), else handed to the thread, which
    // holds at most a bounded backlog. Returns 0, or the errno that ended the output.
    int flowing(std::string_view bytes);
    // Bytes after everything handed on so far; written before it returns.
    int now(std::string_view bytes);
    // Waits until everything handed on is written.
    int drain();

    // For a signal handler that writes to the terminal itself: no write of the thread
    // begins from here on, and one under way is waited for, a while at most (a terminal
    // that does not read would hold it for ever). Async-signal-safe.
    static void holdFromSignal();
    // After a stop: the thread may write again.
    static void releaseFromSignal();

    static constexpr size_t DirectBytes = 16 << 10;
    static constexpr size_t MaxPending = 1 << 20;

private:
    void run();
    int writeChunks(std::string_view bytes);

    const int fd_;
    std::mutex m_;
    std::condition_variable wake_, caughtUp_;
    std::string pending_;  // handed on, not yet taken by the thread
    std::string taken_;    // what the thread writes now
    bool busy_ = false;    // the thread holds taken_
    bool stop_ = false;
    int error_ = 0;
    std::thread thread_;
};

}  // namespace platform
