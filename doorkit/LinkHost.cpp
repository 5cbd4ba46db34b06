// The caller's channel on Linux. The board decides what port N is through the variable
// DOOR_COMN (DOOR_COM1 for COM1):
//   /dev/ttyS0   a serial device (any path): carrier is the modem's carrier-detect line
//   socket:5     descriptor 5, handed over by the board, bytes as they are (behind SSH)
//   telnet:5     descriptor 5 speaking telnet: 0xFF doubled, commands taken out
//   connect:2000 a TCP connection of ours to 127.0.0.1:2000, where the board listens;
//                bytes as they are
//   stdio        our own standard input and output (a door run on a pty)
// Without the variable the door's default for the port is used (setDefaultChannel);
// without either no driver answers. A peer that has gone away (end of file, hang-up,
// EPIPE, EIO, SIGHUP) is a lost carrier, and from then on every operation returns at once.
// Output never waits here: what the channel cannot take at once stays queued, and the
// kit decides how long to wait for it (Link.cpp).
#include "LinkHost.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include "Machine.h"
#include "Telnet.h"
#include "TempFiles.h"

namespace doorkit {

namespace {

enum class Channel { None, Device, Socket, Telnet, Stdio };

struct SavedTty {
    int fd = -1;
    termios mode{};
};

// Set from the SIGHUP handler, so it stays outside the link.
volatile sig_atomic_t hangupSignalled = 0;

void onHangup(int) { hangupSignalled = 1; }

// The modes of the lines made raw, as found, for an ending signal: the door dies of it
// without releasing the link, so its clean-up hook puts them back (tcsetattr only).
SavedTty linesAsFound[2];

void restoreLinesAtSignal() {
    for (const SavedTty& t : linesAsFound)
        if (t.fd >= 0) tcsetattr(t.fd, TCSANOW, &t.mode);
}

// ttys: the lines of an attachment; nullptr once they are given back.
void keepLinesForSignals(const SavedTty* ttys) {
    platform::EndingSignalsHeld held;
    linesAsFound[0] = ttys ? ttys[0] : SavedTty{};
    linesAsFound[1] = ttys ? ttys[1] : SavedTty{};
    bool any = linesAsFound[0].fd >= 0 || linesAsFound[1].fd >= 0;
    platform::setEndingSignalHook(any ? restoreLinesAtSignal : nullptr);
}

// Bytes we keep ahead of the program; beyond this the caller waits in the kernel.
constexpr size_t InputLimit = 4096;
// A descriptor that is not ours to make non-blocking gets at most this much per write
// once poll has shown room, so that a write never sits long in the kernel.
constexpr size_t SharedWriteChunk = 512;

// A byte channel, not a line editor: no echo, no line buffering, no signals, no newline
// translation. Speed, character format and flow control stay as the board set them.
void makeRaw(int fd, SavedTty& saved) {
    termios mode{};
    if (!isatty(fd) || tcgetattr(fd, &mode) != 0) return;
    saved.fd = fd;
    saved.mode = mode;
    mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &mode);
}

// Both descriptors on one terminal: the device the node opens (st_rdev) and the node. A
// device's identity, not a file's (platform::sameFile): st_dev only says where a node sits.
bool sameTty(int a, int b) {
    struct stat sa{}, sb{};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev && sa.st_ino == sb.st_ino;
}

bool isSocket(int fd) {
    struct stat s{};
    return fstat(fd, &s) == 0 && S_ISSOCK(s.st_mode);
}

// A descriptor number as a setting gives it: decimal digits only. fd is left as it was
// when the text is not one.
bool parseDescriptor(std::string_view text, int& fd) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    fd = value;
    return true;
}

// A connection of our own to the board's port on this machine.
int connectLocal(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int r;
    do r = connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

class HostLink final : public LinkChannel {
public:
    bool open(int comPort, std::string& driverId) override {
        if (at_.channel != Channel::None) release();
        hangupSignalled = 0;
        lastError_.clear();
        std::string value, shownAs;
        if (!setting(comPort, value, shownAs)) return fail(shownAs, "not set");
        std::string id;
        if (!attach(shownAs, value, id)) {
            at_ = Attachment{};
            return false;
        }
        driverId = id;
        if (at_.channel == Channel::Telnet) {
            at_.output = at_.telnet.start();
            flushOutput();
        }
        return true;
    }

    void send(std::string_view bytes) override {
        if (at_.channel == Channel::None || peerGone()) return;
        queueOutput(bytes);
        flushOutput();
    }

    uint8_t receive() override {
        if (at_.channel == Channel::None) return 0;
        flushOutput();
        if (inputWaiting() == 0) takeInput();
        // Called after status showed a byte; should one be missing, wait for it as the
        // driver did, but never past a hang-up.
        while (inputWaiting() == 0 && !peerGone()) {
            pollfd p{at_.inFd, POLLIN, 0};
            if (poll(&p, 1, 1000) > 0) takeInput();
        }
        if (inputWaiting() == 0) return 0;
        return static_cast<uint8_t>(at_.input[at_.inputAt++]);
    }

    LinkStatus status() override {
        if (at_.channel == Channel::None) return {};
        if (outputWaiting() > 0) flushOutput();
        // Keys already taken in answer at once; the line is asked again once they are read.
        if (inputWaiting() == 0) takeInput();
        return {inputWaiting() > 0, carrierLine()};
    }

    void close() override {
        if (at_.channel != Channel::None) drain();
        platform::machine().delay(500);
        if (at_.channel != Channel::None) release();
    }

    void abandon() override {
        if (at_.channel != Channel::None) release();
    }

    size_t queued() override {
        if (at_.channel == Channel::None || peerGone()) return 0;
        flushOutput();
        return outputWaiting();
    }

    void waitForRoom(int ms) override {
        if (at_.channel == Channel::None || peerGone() || outputWaiting() == 0) return;
        waitWritable(ms);
        flushOutput();
    }

    int waitFd() override {
        if (at_.channel == Channel::None || peerGone()) return -1;
        return at_.inFd;
    }

    const std::string& error() override { return lastError_; }

    bool onLocalTerminal(int comPort) override {
        std::string value, shownAs;
        if (!setting(comPort, value, shownAs)) return false;
        if (value == "stdio") return true;
        int fd = -1;
        bool handedOver = value.rfind("socket:", 0) == 0 || value.rfind("telnet:", 0) == 0;
        return handedOver && parseDescriptor(std::string_view(value).substr(7), fd) && fd <= 1;
    }

    void setDefault(int comPort, std::string setting) {
        if (setting.empty()) defaults_.erase(comPort);
        else defaults_[comPort] = std::move(setting);
    }

private:
    // What one open attached; back to its start when the link is released.
    struct Attachment {
        Channel channel = Channel::None;
        int inFd = -1, outFd = -1;
        bool inIsSocket = false, outIsSocket = false;
        bool outNonBlocking = false;  // a descriptor of our own, opened O_NONBLOCK
        bool ownsFds = false;         // closed on release (our own device, or a handed-over socket)
        bool modemLines = false;      // carrier from TIOCM_CD
        bool gone = false;
        SavedTty ttys[2];
        std::string input;  // caller bytes from inputAt on, telnet commands already taken out
        size_t inputAt = 0;
        std::string output;  // bytes the channel has not taken yet
        size_t outputAt = 0;
        TelnetFilter telnet;
        struct sigaction oldPipe{}, oldHup{};
        bool signalsSet = false;
    };

    Attachment at_;
    std::string lastError_;
    std::map<int, std::string> defaults_;

    // Port comPort's setting: DOOR_COM<comPort> when set, else the door's default. shownAs
    // names it for a message (the variable's name when there is neither).
    bool setting(int comPort, std::string& value, std::string& shownAs) const {
        std::string name = "DOOR_COM" + std::to_string(comPort);
        if (const char* env = std::getenv(name.c_str())) {
            value = env;
            shownAs = name + "=" + value;
        } else if (auto d = defaults_.find(comPort); d != defaults_.end()) {
            value = d->second;
            shownAs = "COM" + std::to_string(comPort) + " default " + value;
        } else {
            shownAs = name;
            return false;
        }
        return true;
    }

    bool peerGone() {
        if (hangupSignalled) at_.gone = true;
        return at_.gone;
    }

    size_t inputWaiting() const { return at_.input.size() - at_.inputAt; }
    size_t outputWaiting() const { return at_.output.size() - at_.outputAt; }

    // Hands what the kernel will take now to the channel, without waiting.
    void flushOutput() {
        Attachment& l = at_;
        while (outputWaiting() > 0 && !peerGone()) {
            const char* data = l.output.data() + l.outputAt;
            size_t size = outputWaiting();
            ssize_t n;
            if (l.outIsSocket) {
                n = ::send(l.outFd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
            } else if (l.outNonBlocking) {
                n = write(l.outFd, data, size);
            } else {
                // Not our descriptor to make non-blocking: ask first, then write a little.
                pollfd p{l.outFd, POLLOUT, 0};
                if (poll(&p, 1, 0) <= 0) return;
                if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) { l.gone = true; break; }
                n = write(l.outFd, data, size < SharedWriteChunk ? size : SharedWriteChunk);
            }
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) return;
                l.gone = true;  // EPIPE, EIO, ECONNRESET: the caller has hung up
                break;
            }
            l.outputAt += static_cast<size_t>(n);
            if (l.outputAt == l.output.size()) {
                l.output.clear();
                l.outputAt = 0;
            }
        }
        if (l.gone) {
            l.output.clear();
            l.outputAt = 0;
        }
    }

    void queueOutput(std::string_view bytes) {
        Attachment& l = at_;
        // Keep the queue from creeping along the buffer: move what is left to the front.
        if (l.outputAt > 0 && l.outputAt >= l.output.size() / 2) {
            l.output.erase(0, l.outputAt);
            l.outputAt = 0;
        }
        if (l.channel == Channel::Telnet) TelnetFilter::escape(bytes, l.output);
        else l.output.append(bytes);
    }

    // Waits up to ms for room on the channel; a hang-up seen meanwhile ends the link.
    void waitWritable(int ms) {
        pollfd p{at_.outFd, POLLOUT, 0};
        int ready = poll(&p, 1, ms);
        if (ready < 0 && errno != EINTR) at_.gone = true;
        if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) at_.gone = true;
    }

    // Takes what the caller has sent so far, without waiting.
    void takeInput() {
        Attachment& l = at_;
        if (l.inputAt == l.input.size()) {
            l.input.clear();
            l.inputAt = 0;
        }
        while (!peerGone() && inputWaiting() < InputLimit) {
            pollfd p{l.inFd, POLLIN, 0};
            int ready = poll(&p, 1, 0);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return;
            if (p.revents & POLLNVAL) { l.gone = true; return; }
            // POLLHUP may come with the caller's last bytes still to read: read until the end.
            char buffer[1024];
            size_t room = InputLimit - inputWaiting();
            size_t want = room < sizeof buffer ? room : sizeof buffer;
            ssize_t n = l.inIsSocket ? recv(l.inFd, buffer, want, MSG_DONTWAIT) : read(l.inFd, buffer, want);
            if (n == 0) { l.gone = true; return; }
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) return;
                l.gone = true;
                return;
            }
            std::string_view got(buffer, static_cast<size_t>(n));
            if (l.channel == Channel::Telnet) {
                std::string replies;
                l.telnet.receive(got, l.input, replies);
                if (!replies.empty()) {
                    l.output.append(replies);  // commands: never doubled
                    flushOutput();
                }
            } else {
                l.input.append(got);
            }
        }
    }

    bool carrierLine() {
        if (peerGone()) return false;
        if (!at_.modemLines) return true;
        int lines = 0;
        if (ioctl(at_.inFd, TIOCMGET, &lines) != 0) return true;
        return (lines & TIOCM_CD) != 0;
    }

    void setSignals() {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &at_.oldPipe);
        // No SA_RESTART: a hang-up also wakes a poll that is waiting on the caller.
        struct sigaction hup{};
        hup.sa_handler = onHangup;
        sigemptyset(&hup.sa_mask);
        sigaction(SIGHUP, &hup, &at_.oldHup);
        at_.signalsSet = true;
    }

    void release() {
        for (SavedTty& t : at_.ttys)
            if (t.fd >= 0) tcsetattr(t.fd, TCSANOW, &t.mode);
        if (at_.ttys[0].fd >= 0 || at_.ttys[1].fd >= 0) keepLinesForSignals(nullptr);
        if (at_.ownsFds) {
            if (at_.inFd > 2) ::close(at_.inFd);
            if (at_.outFd != at_.inFd && at_.outFd > 2) ::close(at_.outFd);
        }
        if (at_.signalsSet) {
            sigaction(SIGPIPE, &at_.oldPipe, nullptr);
            sigaction(SIGHUP, &at_.oldHup, nullptr);
        }
        at_ = Attachment{};
    }

    bool fail(const std::string& setting, const std::string& why) {
        lastError_ = setting + ": " + why;
        return false;
    }

    // name is how the setting is shown in an error: "DOOR_COM1=value" or the default's.
    bool attach(const std::string& name, const std::string& value, std::string& id) {
        Attachment& l = at_;
        if (value.rfind("connect:", 0) == 0) {
            int port = -1;
            if (!parsePort(value.substr(8), port)) return fail(name, NotAPort);
            int fd = connectLocal(port);
            if (fd < 0)
                return fail(name, std::string("cannot connect to 127.0.0.1:") + std::to_string(port) + ": " +
                                      std::strerror(errno));
            l.channel = Channel::Socket;
            l.inFd = l.outFd = fd;
            l.ownsFds = true;
            id = "Linux socket to 127.0.0.1:" + std::to_string(port);
        } else if (value == "stdio") {
            l.channel = Channel::Stdio;
            l.inFd = 0;
            l.outFd = 1;
            id = "Linux standard input and output";
        } else if (value.rfind("socket:", 0) == 0 || value.rfind("telnet:", 0) == 0) {
            bool telnet = value[0] == 't';
            int fd = -1;
            if (!parseDescriptor(std::string_view(value).substr(7), fd)) return fail(name, "not a descriptor number");
            if (fcntl(fd, F_GETFD) < 0) return fail(name, "descriptor " + std::to_string(fd) + " is not open");
            l.channel = telnet ? Channel::Telnet : Channel::Socket;
            l.inFd = l.outFd = fd;
            l.ownsFds = true;
            id = std::string("Linux ") + (telnet ? "telnet " : "") + "socket fd " + std::to_string(fd);
        } else if (!value.empty() && value[0] == '/') {
            // Without O_NONBLOCK a modem line that wants carrier would hold the open; kept, so
            // that output never waits in the kernel.
            int fd = ::open(value.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0) return fail(name, std::strerror(errno));
            l.channel = Channel::Device;
            l.inFd = l.outFd = fd;
            l.ownsFds = true;
            l.outNonBlocking = true;
            int lines = 0;
            l.modemLines = isatty(fd) && ioctl(fd, TIOCMGET, &lines) == 0;  // a pty has none
            id = "Linux serial " + value;
        } else {
            return fail(name, "expected a device path, socket:N, telnet:N, connect:PORT or stdio");
        }
        l.inIsSocket = isSocket(l.inFd);
        l.outIsSocket = isSocket(l.outFd);
        // Each send leaves as it is made: held back for the last one's acknowledgement, a
        // paced screen would reach the caller in bursts. Nothing for a socket not on TCP.
        int on = 1;
        if (l.outIsSocket) setsockopt(l.outFd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (l.inFd <= 1 || l.outFd <= 1) platform::machine().detachLocalTerminal();
        makeRaw(l.inFd, l.ttys[0]);
        if (l.outFd != l.inFd && !sameTty(l.inFd, l.outFd)) makeRaw(l.outFd, l.ttys[1]);
        keepLinesForSignals(l.ttys);
        setSignals();
        if (id.size() > 80) id.resize(80);
        return true;
    }

    // Waits for what is queued, ours and the kernel's, to go out while it keeps moving, as a
    // driver's flush does; output that stops moving for two seconds is given up.
    void drain() {
        constexpr int StepMs = 10;
        int stalledMs = 0, totalMs = 0;
        size_t last = SIZE_MAX;
        while (!peerGone() && stalledMs < 2000 && totalMs < 60000) {
            flushOutput();
            int kernel = 0;
            if (ioctl(at_.outFd, TIOCOUTQ, &kernel) != 0 || kernel < 0) kernel = 0;
            size_t queued = outputWaiting() + static_cast<size_t>(kernel);
            if (queued == 0) break;
            stalledMs = queued < last ? 0 : stalledMs + StepMs;
            last = queued;
            if (outputWaiting() > 0) {
                waitWritable(StepMs);
            } else {
                timespec step{0, StepMs * 1'000'000L};
                nanosleep(&step, nullptr);
            }
            totalMs += StepMs;
        }
        if (at_.modemLines && !peerGone()) {
            // tcdrain on a line that will not drain would hang: only once ours has gone out.
            if (outputWaiting() == 0 && stalledMs < 2000) tcdrain(at_.outFd);
        }
    }
};

HostLink& hostLink() {
    static HostLink host;
    return host;
}

}  // namespace

LinkChannel& hostLinkChannel() { return hostLink(); }

bool parsePort(std::string_view text, int& port) {
    int value = 0;
    if (!parseDescriptor(text, value) || value < 1 || value > 65535) return false;
    port = value;
    return true;
}


void setDefaultChannel(int comPort, std::string setting) { hostLink().setDefault(comPort, std::move(setting)); }

}  // namespace doorkit
