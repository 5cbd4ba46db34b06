#include "HostMachine.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <iterator>
#include <string>
#include <vector>

#include "HostFiles.h"
#include "LineStream.h"
#include "ShownName.h"
#include "TempFiles.h"
#include "Transcript.h"

namespace platform {

namespace {

constexpr int EscTimeoutMs = 50;

// What a signal handler needs, kept where it can reach it without locks. The exit
// sequence is double-buffered: the handler reads the slot not being written.
struct SignalState {
    RawMode* raw = nullptr;
    volatile sig_atomic_t painting = 0;
    char exitSeq[2][96] = {};
    volatile sig_atomic_t exitLen[2] = {0, 0};
    volatile sig_atomic_t slot = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t continued = 0;
};
SignalState signalState;

void publishExitSequence(const std::string& seq) {
    int next = 1 - signalState.slot;
    size_t n = std::min(seq.size(), sizeof signalState.exitSeq[0]);
    std::memcpy(signalState.exitSeq[next], seq.data(), n);
    signalState.exitLen[next] = static_cast<sig_atomic_t>(n);
    signalState.slot = next;
}

// Async-signal-safe: write() and tcsetattr() only.
void restoreFromSignal() {
    if (signalState.painting) {
        OutputWriter::holdFromSignal();  // the exit sequence comes last
        int s = signalState.slot;
        ssize_t ignored = write(STDOUT_FILENO, signalState.exitSeq[s], static_cast<size_t>(signalState.exitLen[s]));
        (void)ignored;
    }
    if (signalState.raw) signalState.raw->leave();
}

// Before the program dies of a signal: the terminal as it was found, no temporary files.
void cleanUpBeforeDeath() {
    restoreFromSignal();
    signalState.painting = 0;
    removeTempFiles();
    runEndingSignalHook();
}

void onEndingSignal(int sig) {
    cleanUpBeforeDeath();
    signal(sig, SIG_DFL);
    raise(sig);  // ends with the usual status once the handler returns
}

void onStop(int) {
    int saved = errno;
    restoreFromSignal();
    signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);  // stops here until continued
    signal(SIGTSTP, onStop);
    errno = saved;
}

void onContinue(int) {
    if (signalState.raw) signalState.raw->reenter();
    OutputWriter::releaseFromSignal();
    signalState.continued = 1;
}

void onResize(int) { signalState.resized = 1; }

void restoreAtExit() { restoreFromSignal(); }

// A crash: the terminal back first, then whatever handled the signal before us (the
// default, or a sanitizer's report) takes it.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction beforeCrash[std::size(CrashSignals)];

void onCrash(int sig) {
    cleanUpBeforeDeath();
    for (size_t i = 0; i < std::size(CrashSignals); ++i)
        if (CrashSignals[i] == sig) sigaction(sig, &beforeCrash[i], nullptr);
    raise(sig);
}

void install(int sig, void (*handler)(int), struct sigaction* before = nullptr) {
    struct sigaction sa{};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, before);
}

void terminalSize(int& cols, int& rows) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        cols = ws.ws_col;
        rows = ws.ws_row;
    } else {
        cols = Screen::Cols;
        rows = Screen::Rows;
    }
}

bool startsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

}  // namespace

HostTerminalInfo describeTerminal(const char* term, const char* colorTerm, const char* noColor,
                                  const TerminfoColours& terminfo, std::optional<ColourDepth> palette) {
    HostTerminalInfo info;
    info.dumb = term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
    bool colourlessVt = term != nullptr && (startsWith(term, "vt1") || startsWith(term, "vt2"));
    info.colour = !info.dumb && !colourlessVt && !(noColor != nullptr && *noColor != '\0');
    bool trueColourSaid = colorTerm != nullptr &&
                          (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0);
    if (palette && !info.dumb) {
        info.colour = *palette != ColourDepth::Mono;
        info.setup.colours = *palette;
    } else if (!info.colour) {
        info.setup.colours = ColourDepth::Mono;
    } else if (terminfo.direct || trueColourSaid) {
        info.setup.colours = ColourDepth::TrueColour;
    } else if (terminfo.colours >= 256) {
        info.setup.colours = ColourDepth::Colours256;
    } else {
        info.setup.colours = ColourDepth::Sixteen;
    }
    info.setup.boldForBright = term != nullptr && startsWith(term, "linux");
    return info;
}

namespace {
std::optional<ColourDepth> chosenPalette;
}

void choosePalette(ColourDepth palette) { chosenPalette = palette; }

HostMachine::HostMachine(int columns)
    : Machine(columns),
      inputTty_(isatty(STDIN_FILENO) == 1),
      outputTty_(isatty(STDOUT_FILENO) == 1),
      keys_(EscTimeoutMs, !inputTty_) {
    keys_.onRefused = [this] { bell(); };
    const char* term = std::getenv("TERM");
    HostTerminalInfo info = describeTerminal(term, std::getenv("COLORTERM"), std::getenv("NO_COLOR"),
                                             outputTty_ ? readTerminfoColours(term) : TerminfoColours{}, chosenPalette);
    colour_ = info.colour;
    terminalSize(info.setup.cols, info.setup.rows);
    // A dumb terminal cannot place the cursor: it gets plain text as it is written.
    bool dumb = info.dumb;
    plainText_ = !outputTty_ || dumb;
    if (!outputTty_)
        presenter_ = std::make_unique<TextTranscript>();
    else if (dumb)
        presenter_ = std::make_unique<LineStream>();
    else
        presenter_ = std::make_unique<Terminal>(info.setup);
    // A terminal that is not our controlling one belongs to someone else: a door that a
    // board started for a caller in a session of its own, beside other nodes. The screen
    // is then kept in memory only, and the terminal is left alone.
    int fd = outputTty_ ? STDOUT_FILENO : STDIN_FILENO;
    if ((inputTty_ || outputTty_) && tcgetpgrp(fd) < 0 && errno == ENOTTY) detached_ = foreignTerminal_ = true;
}

bool HostMachine::clipsScreen() const {
    const auto* terminal = dynamic_cast<const Terminal*>(presenter_.get());
    return terminal && painting() && terminal->setup().cols < screen_.cols();
}

HostMachine::~HostMachine() {
    if (started_) finish();
}

void HostMachine::start() {
    if (started_) return;
    started_ = true;
    signalState.raw = &raw_;
    signalState.painting = painting();
    if (!detached_) raw_.enter(STDIN_FILENO);
    OutputWriter::releaseFromSignal();
    if (painting()) writer_ = std::make_unique<OutputWriter>(STDOUT_FILENO);
    // SIGPIPE too: a reader of our output that goes away (| head) must not leave the
    // keyboard raw.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) install(sig, onEndingSignal);
    install(SIGTSTP, onStop);
    install(SIGCONT, onContinue);
    install(SIGWINCH, onResize);
    for (size_t i = 0; i < std::size(CrashSignals); ++i) install(CrashSignals[i], onCrash, &beforeCrash[i]);
    // A write beyond the file-size limit then fails with EFBIG, which the program reports,
    // instead of killing it with the terminal raw and its files half written.
    signal(SIGXFSZ, SIG_IGN);
    static bool registered = false;
    if (!registered) std::atexit(restoreAtExit);
    registered = true;
}

void HostMachine::finish() {
    if (!started_) return;
    if (!detached_ && !outputGone_) send(presenter_->finish(screen_));
    writer_.reset();
    signalState.painting = 0;
    raw_.leave();
    signalState.raw = nullptr;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGCONT, SIGWINCH}) signal(sig, SIG_DFL);
    for (size_t i = 0; i < std::size(CrashSignals); ++i) sigaction(CrashSignals[i], &beforeCrash[i], nullptr);
    started_ = false;
}

void HostMachine::send(std::string_view bytes, bool flowing) {
    if (outputGone_) return;
    int err = !writer_ ? writeAll(STDOUT_FILENO, bytes) : flowing ? writer_->flowing(bytes) : writer_->now(bytes);
    if (err == 0) return;
    outputGone_ = true;  // the terminal went away: nothing more to show
    signalState.painting = 0;
}

void HostMachine::present() { paint(true); }

// A resize or a stop met while the program worked is painted at the next wait.
bool HostMachine::repaintWanted() const { return signalState.resized || signalState.continued; }

void HostMachine::lineLeft(int row) {
    presenter_->lineLeft(screen_, row);
}

void HostMachine::windowScrolling() {
    presenter_->windowScrolling(screen_);
}

void HostMachine::cellsErasing(int col, int row, int count) {
    presenter_->cellsErasing(screen_, col, row, count);
}

void HostMachine::paint(bool beforeWait) {
    if (detached_ || outputGone_) return;
    shown(beforeWait);
    if (signalState.resized) {
        signalState.resized = 0;
        int cols = 0, rows = 0;
        terminalSize(cols, rows);
        presenter_->resize(cols, rows);
    }
    if (signalState.continued) {
        signalState.continued = 0;
        presenter_->invalidate();
    }
    send(presenter_->update(screen_, beforeWait ? Presenter::Moment::BeforeWait : Presenter::Moment::Flowing),
         !beforeWait);
    if (painting()) publishExitSequence(presenter_->exitSequence());
    screen_.scrollsTaken();
}

void HostMachine::readInput() {
    char buf[4096];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
        keys_.feed(std::string_view(buf, static_cast<size_t>(n)), millis());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        inputEnded_ = true;
        // Nothing more will follow: a lone Esc held back for the rest of a sequence is a key.
        keys_.expire(UINT64_MAX / 2);
    }
}

bool HostMachine::awaitInput(int ms, std::span<const int> fds) {
    std::vector<pollfd> p;
    bool keyboard = !detached_ && !inputEnded_;
    if (keyboard) p.push_back({STDIN_FILENO, POLLIN, 0});
    for (int fd : fds) p.push_back({fd, POLLIN, 0});
    int held = keys_.msUntilExpiry(millis());
    int timeout = held >= 0 && (ms < 0 || held < ms) ? held : ms;
    int n = poll(p.data(), p.size(), timeout);
    if (n <= 0) {
        keys_.expire(millis());
        return false;
    }
    size_t first = keyboard ? 1 : 0;
    if (keyboard && p[0].revents) readInput();
    keys_.expire(millis());
    for (size_t i = first; i < p.size(); ++i)
        if (p[i].revents & (POLLIN | POLLHUP | POLLERR)) return true;
    return false;
}

// A question, not a wait: it shows nothing.
bool HostMachine::keyWaiting() {
    if (detached_) return false;
    if (!keys_.keyWaiting() && !inputEnded_) awaitInput(0, {});
    return keys_.keyWaiting();
}

uint8_t HostMachine::readKey() {
    showPending();
    while (!keys_.keyWaiting()) {
        // No keyboard left to wait for (input ended, or handed to the caller): the run
        // cannot go on, and waiting would hang.
        if (detached_ || inputEnded_) {
            inputRanOut_ = inputEnded_ && !detached_;
            keysOnForeignTerminal_ = foreignTerminal_;
            endProgram(1);
        }
        awaitInput(-1, {});
        if (signalState.resized || signalState.continued) present();
    }
    return keys_.nextKey();
}

void HostMachine::flushKeys() {
    if (detached_) return;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    while (!inputEnded_ && poll(&p, 1, 0) > 0) readInput();
    keys_.clear();
}

bool HostMachine::waitForInput(int ms, std::span<const int> fds) {
    showPending();
    uint64_t deadline = millis() + static_cast<uint64_t>(std::max(ms, 0));
    for (;;) {
        if (!detached_ && keys_.keyWaiting()) return true;
        uint64_t now = millis();
        int left = now >= deadline ? 0 : static_cast<int>(deadline - now);
        if (awaitInput(left, fds)) return !detached_ && keys_.keyWaiting();
        if (signalState.resized || signalState.continued) present();
        // A poll that ran its time out has looked already: no second look at the deadline.
        if (left == 0 || millis() >= deadline) return !detached_ && keys_.keyWaiting();
    }
}

// The bytes are left where they are, so that a key pressed here still reaches the shell
// when the program ends without reading it. Input that has ended ends no wait.
bool HostMachine::waitForKeyPress(int ms) {
    showPending();
    if (!detached_ && keys_.keyWaiting()) return true;
    bool listening = !detached_ && !inputEnded_;
    uint64_t deadline = millis() + static_cast<uint64_t>(std::max(ms, 0));
    for (uint64_t now = millis(); now < deadline; now = millis()) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int left = static_cast<int>(deadline - now);
        if (listening && poll(&p, 1, left) > 0) {
            int pending = 0;
            if (ioctl(STDIN_FILENO, FIONREAD, &pending) == 0 && pending > 0) return true;
            listening = false;  // at its end: nothing more will come
        } else if (!listening) {
            poll(nullptr, 0, left);
        }
        if (signalState.resized || signalState.continued) present();
    }
    return false;
}

void HostMachine::delay(int ms) {
    showPending();
    uint64_t deadline = millis() + static_cast<uint64_t>(std::max(ms, 0));
    for (uint64_t now = millis(); now < deadline; now = millis()) {
        poll(nullptr, 0, static_cast<int>(deadline - now));  // keys typed meanwhile wait
        if (signalState.resized || signalState.continued) present();
    }
}

DateTime HostMachine::now() {
    auto t = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&secs, &local);
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min, local.tm_sec, static_cast<int>(ms / 10)};
}

uint64_t HostMachine::millis() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void HostMachine::bell() {
    if (painting()) send("\a");
}

// The Linux console tells the modifier state (TIOCLINUX subcode 6). Its usual keymaps
// report only "a Shift key", not which one: that counts as the right one.
int HostMachine::shiftState() {
    if (!inputTty_ || detached_) return -1;
    char arg = 6;
    if (ioctl(STDIN_FILENO, TIOCLINUX, &arg) != 0) return -1;
    auto state = static_cast<unsigned char>(arg);
    constexpr unsigned Shift = 1u << 0, ShiftL = 1u << 4, ShiftR = 1u << 5;
    int bits = 0;
    if (state & ShiftR) bits |= 1;
    if (state & ShiftL) bits |= 2;
    if ((state & Shift) && !(state & (ShiftL | ShiftR))) bits |= 1;
    return bits;
}

void HostMachine::detachLocalTerminal() {
    if (detached_) return;
    detached_ = true;
    writer_.reset();  // what it holds still goes to the local screen
    signalState.painting = 0;
    keys_.clear();
    // The caller's channel gets the modes it had; the link sets its own.
    raw_.leave();
}

int runMain(const std::function<int()>& body, int columns) {
    HostMachine host(columns);
    installMachine(&host);
    host.start();
    int code = 0;
    std::string fatal;
    try {
        code = runProgram(body);
    } catch (const std::exception& e) {
        fatal = e.what();
    } catch (...) {
        fatal = "unknown error";
    }
    host.finish();
    installMachine(nullptr);
    removeTempFiles();
    for (const std::string& note : takeStderrNotes()) std::fprintf(stderr, "%s\n", shownName(note).c_str());
    if (host.keysOnForeignTerminal())
        std::fprintf(stderr, "%s: the terminal is not this session's own, so no key can be read from it\n",
                     program_invocation_short_name);
    if (host.inputRanOut())
        std::fprintf(stderr, "%s: standard input ended while a key was awaited\n", program_invocation_short_name);
    if (!fatal.empty()) {
        std::fprintf(stderr, "fatal: %s\n", shownName(fatal).c_str());
        return 70;
    }
    return code;
}

}  // namespace platform
