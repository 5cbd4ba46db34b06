/*
 * Keeps a fixed table of absolute paths that normal code fills and a signal handler can empty at
 * any moment. Each slot's flag goes from 0 (free) through 2 (being filled) to 1 (registered), and
 * only slots at 1 are unlinked. An ending signal removes those files, runs the hook once, then
 * takes its default effect.
 */
#include "TempFiles.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace platform {

namespace {

constexpr int Slots = 16;

// Fixed storage, so the signal handler reads it without locks: a slot's path is
// complete before its flag is raised, and the flag falls before the path is reused.
struct Slot {
    char path[PATH_MAX];
    std::atomic<int> used{0};
};
Slot slots[Slots];

static_assert(std::atomic<int>::is_always_lock_free);

std::atomic<void (*)()> endingSignalHook{nullptr};

}  // namespace

int registerTempFile(std::string_view path) {
    if (path.empty()) return -1;
    char full[PATH_MAX];
    size_t at = 0;
    if (path.front() != '/') {
        if (getcwd(full, sizeof full) == nullptr) return -1;
        at = std::strlen(full);
        if (at + 1 >= sizeof full) return -1;
        full[at++] = '/';
    }
    // The >= leaves room for the closing NUL.
    if (at + path.size() >= sizeof full) return -1;
    std::memcpy(full + at, path.data(), path.size());
    full[at + path.size()] = '\0';
    for (int i = 0; i < Slots; ++i) {
        int expected = 0;
        // 2 marks a slot being filled: the handler skips it.
        if (!slots[i].used.compare_exchange_strong(expected, 2)) continue;
        std::memcpy(slots[i].path, full, at + path.size() + 1);
        slots[i].used.store(1);
        return i;
    }
    return -1;
}

void forgetTempFile(int slot) {
    // Takes the -1 of a failed registration too, and does nothing.
    if (slot < 0 || slot >= Slots) return;
    slots[slot].used.store(0);
}

void removeTempFiles() {
    for (Slot& s : slots) {
        if (s.used.load() != 1) continue;
        unlink(s.path);
        // Freed only after the unlink: a signal between the two merely tries the unlink again.
        s.used.store(0);
    }
}

namespace {
void onEndingSignal(int sig) {
    removeTempFiles();
    runEndingSignalHook();
    signal(sig, SIG_DFL);
    // The signal is blocked while its handler runs, so this one is delivered on return and ends
    // the program with the signal's own status.
    raise(sig);
}
}  // namespace

void removeTempFilesAtEndingSignals() {
    struct sigaction sa {};
    sa.sa_handler = onEndingSignal;
    sigemptyset(&sa.sa_mask);
    // All five are blocked during the handler, so a second ending signal cannot interrupt the
    // clean-up.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&sa.sa_mask, sig);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaction(sig, &sa, nullptr);
}

void setEndingSignalHook(void (*hook)()) { endingSignalHook.store(hook); }

void runEndingSignalHook() {
    // The exchange clears the hook before calling it, so a repeated call does not run it twice.
    if (auto hook = endingSignalHook.exchange(nullptr)) hook();
}

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, &before_);
}

// Restores the whole earlier mask, so an inner guard leaves the signals blocked for the outer one.
EndingSignalsHeld::~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace platform
