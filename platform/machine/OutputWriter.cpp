#include "OutputWriter.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <ctime>

#include "HostFiles.h"

namespace platform {

namespace {

// Shared with signal handlers, so lock-free. The thread raises writing before it looks at
// held and a handler raises held before it looks at writing (both sequentially
// consistent): either the thread sees the hold and does not write, or the handler sees
// the write and waits for it.
std::atomic<int> held{0};
std::atomic<int> writing{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The thread writes in pieces of at most this much, so that a hold waits for little.
constexpr size_t ChunkBytes = 64 << 10;

void sleepMs(long ms) {
    timespec t{0, ms * 1000000};
    nanosleep(&t, nullptr);
}

}  // namespace

void OutputWriter::holdFromSignal() {
    held.store(1);
    for (int i = 0; i < 200 && writing.load(); ++i) sleepMs(1);
}

void OutputWriter::releaseFromSignal() { held.store(0); }

OutputWriter::~OutputWriter() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

int OutputWriter::flowing(std::string_view bytes) {
    std::unique_lock lock(m_);
    if (error_) return error_;
    // Nothing is pending and only this thread hands on: a write here keeps the order.
    if (!busy_ && pending_.empty() && bytes.size() < DirectBytes) {
        lock.unlock();
        return writeAll(fd_, bytes);
    }
    if (!thread_.joinable()) {
        // The thread takes no signal: the handlers run on the program's own thread, which
        // is never inside a write of the thread's.
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        thread_ = std::thread(&OutputWriter::run, this);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    caughtUp_.wait(lock, [&] { return pending_.size() < MaxPending || error_; });
    if (error_) return error_;
    pending_.append(bytes);
    lock.unlock();
    wake_.notify_one();
    return 0;
}

int OutputWriter::drain() {
    std::unique_lock lock(m_);
    caughtUp_.wait(lock, [&] { return (pending_.empty() && !busy_) || error_; });
    return error_;
}

int OutputWriter::now(std::string_view bytes) {
    if (int err = drain()) return err;
    return writeAll(fd_, bytes);
}

void OutputWriter::run() {
    std::unique_lock lock(m_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !pending_.empty(); });
        if (pending_.empty()) return;
        taken_.swap(pending_);
        busy_ = true;
        lock.unlock();
        caughtUp_.notify_all();  // the backlog is free again
        int err = writeChunks(taken_);
        taken_.clear();
        lock.lock();
        busy_ = false;
        if (err && !error_) error_ = err;
        if (error_) pending_.clear();  // nobody will read it
        caughtUp_.notify_all();
    }
}

int OutputWriter::writeChunks(std::string_view bytes) {
    while (!bytes.empty()) {
        writing.store(1);
        if (held.load()) {
            writing.store(0);
            sleepMs(1);
            continue;
        }
        const std::string_view piece = bytes.substr(0, ChunkBytes);
        int err = writeAll(fd_, piece);
        writing.store(0);
        if (err) return err;
        bytes.remove_prefix(piece.size());
    }
    return 0;
}

}  // namespace platform
