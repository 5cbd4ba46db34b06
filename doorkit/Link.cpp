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
#include "Link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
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
#include <deque>
#include <map>

#include "Machine.h"

namespace doorkit {

namespace {

enum class Channel { None, Device, Socket, Telnet, Stdio };

// Telnet commands and the options the door negotiates.
constexpr uint8_t Se = 240, Sb = 250, Will = 251, Wont = 252, Do = 253, Dont = 254, Iac = 255;
constexpr uint8_t OptBinary = 0, OptEcho = 1, OptSga = 3;

enum class TelnetState { Data, Command, Option, Sub, SubIac };

struct Telnet {
    TelnetState state = TelnetState::Data;
    uint8_t verb = 0;
    bool lastWasCr = false;
    // Per option: our side (WILL) and the peer's side (DO); pending = asked, no answer yet.
    bool usOn[256] = {}, usAsked[256] = {}, himOn[256] = {}, himAsked[256] = {};
};

struct SavedTty {
    int fd = -1;
    termios mode{};
};

struct LinkState {
    Channel channel = Channel::None;
    int inFd = -1, outFd = -1;
    bool inIsSocket = false, outIsSocket = false;
    bool ownsFds = false;     // closed on release (our own device, or a handed-over socket)
    bool modemLines = false;  // carrier from TIOCM_CD
    bool gone = false;
    SavedTty ttys[2];
    std::deque<uint8_t> input;  // caller bytes, telnet commands already taken out
    std::string output;         // bytes the channel has not taken yet
    Telnet telnet;
    struct sigaction oldPipe{}, oldHup{};
    bool signalsSet = false;
};

LinkState theLink;
volatile sig_atomic_t hangupSignalled = 0;
std::string lastError;
std::map<int, std::string> defaultChannels;

// Bytes we keep ahead of the program; beyond this the caller waits in the kernel.
constexpr size_t InputLimit = 4096;
constexpr size_t OutputLimit = 4096;
// A long door run must not grow the trace without bound.
constexpr size_t TraceLimit = 1 << 16;

void trace(const char* call) {
    auto& t = linkTrace();
    if (t.size() < TraceLimit) t.emplace_back(call);
}

void onHangup(int) { hangupSignalled = 1; }

bool peerGone() {
    if (hangupSignalled) theLink.gone = true;
    return theLink.gone;
}

// Hands what the kernel will take now to the channel, without waiting.
void flushOutput() {
    std::string& out = theLink.output;
    while (!out.empty() && !peerGone()) {
        ssize_t n;
        if (theLink.outIsSocket) {
            n = send(theLink.outFd, out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        } else {
            // Not our descriptor to make non-blocking: ask first, then write what fits.
            pollfd p{theLink.outFd, POLLOUT, 0};
            if (poll(&p, 1, 0) <= 0) return;
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) { theLink.gone = true; break; }
            n = write(theLink.outFd, out.data(), out.size());
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            theLink.gone = true;  // EPIPE, EIO, ECONNRESET: the caller has hung up
            break;
        }
        out.erase(0, static_cast<size_t>(n));
    }
    if (theLink.gone) out.clear();
}

// Waits up to ms for room on the channel; a hang-up seen meanwhile ends the link.
void waitWritable(int ms) {
    pollfd p{theLink.outFd, POLLOUT, 0};
    int ready = poll(&p, 1, ms);
    if (ready < 0 && errno != EINTR) theLink.gone = true;
    if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) theLink.gone = true;
}

// Like the driver's transmit buffer: a byte is taken at once while there is room, and a
// full buffer makes the door wait while the caller is there but slow.
void writeRaw(const uint8_t* data, size_t size) {
    if (peerGone()) return;
    theLink.output.append(reinterpret_cast<const char*>(data), size);
    flushOutput();
    while (theLink.output.size() >= OutputLimit && !peerGone()) {
        waitWritable(1000);
        flushOutput();
    }
}

void sendCommand(uint8_t verb, uint8_t option) {
    const uint8_t bytes[3] = {Iac, verb, option};
    writeRaw(bytes, 3);
}

bool weOffer(uint8_t option) { return option == OptBinary || option == OptEcho || option == OptSga; }
bool weAccept(uint8_t option) { return option == OptBinary || option == OptSga; }

// Answers the peer's WILL/WONT/DO/DONT so that neither side loops: a request we made is
// only acknowledged, a change of state is answered once, a refusal is never repeated.
void negotiate(uint8_t verb, uint8_t option) {
    Telnet& t = theLink.telnet;
    switch (verb) {
    case Do:
        if (!weOffer(option)) { sendCommand(Wont, option); break; }
        if (!t.usOn[option] && !t.usAsked[option]) sendCommand(Will, option);
        t.usOn[option] = true;
        t.usAsked[option] = false;
        break;
    case Dont:
        if (t.usOn[option] && !t.usAsked[option]) sendCommand(Wont, option);
        t.usOn[option] = t.usAsked[option] = false;
        break;
    case Will:
        if (!weAccept(option)) { sendCommand(Dont, option); break; }
        if (!t.himOn[option] && !t.himAsked[option]) sendCommand(Do, option);
        t.himOn[option] = true;
        t.himAsked[option] = false;
        break;
    case Wont:
        if (t.himOn[option] && !t.himAsked[option]) sendCommand(Dont, option);
        t.himOn[option] = t.himAsked[option] = false;
        break;
    }
}

void ask(uint8_t verb, uint8_t option) {
    Telnet& t = theLink.telnet;
    if (verb == Will) t.usAsked[option] = true;
    if (verb == Do) t.himAsked[option] = true;
    sendCommand(verb, option);
}

void keep(uint8_t byte) {
    Telnet& t = theLink.telnet;
    // Outside binary mode a telnet Enter is CR NUL or CR LF; the door wants the CR alone.
    bool crPair = t.lastWasCr && !t.himOn[OptBinary] && (byte == 0 || byte == 10);
    t.lastWasCr = byte == 13;
    if (crPair) {
        t.lastWasCr = false;
        return;
    }
    theLink.input.push_back(byte);
}

// One received telnet byte; the state carries over between reads, so a command split
// across two reads is still taken out whole.
void telnetByte(uint8_t byte) {
    Telnet& t = theLink.telnet;
    switch (t.state) {
    case TelnetState::Data:
        if (byte == Iac) t.state = TelnetState::Command;
        else keep(byte);
        break;
    case TelnetState::Command:
        if (byte == Iac) {
            keep(Iac);
            t.state = TelnetState::Data;
        } else if (byte >= Will) {
            t.verb = byte;
            t.state = TelnetState::Option;
        } else if (byte == Sb) {
            t.state = TelnetState::Sub;
        } else {
            t.state = TelnetState::Data;  // NOP, GA, AYT, ...: nothing for the door
        }
        break;
    case TelnetState::Option:
        t.state = TelnetState::Data;
        negotiate(t.verb, byte);
        break;
    case TelnetState::Sub:
        if (byte == Iac) t.state = TelnetState::SubIac;
        break;
    case TelnetState::SubIac:
        t.state = byte == Se ? TelnetState::Data : TelnetState::Sub;
        break;
    }
}

// Takes what the caller has sent so far, without waiting.
void pump() {
    while (!peerGone() && theLink.input.size() < InputLimit) {
        pollfd p{theLink.inFd, POLLIN, 0};
        int ready = poll(&p, 1, 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        if (p.revents & POLLNVAL) { theLink.gone = true; return; }
        // POLLHUP may come with the caller's last bytes still to read: read until the end.
        uint8_t buffer[1024];
        size_t room = InputLimit - theLink.input.size();
        size_t want = room < sizeof buffer ? room : sizeof buffer;
        ssize_t n = theLink.inIsSocket ? recv(theLink.inFd, buffer, want, MSG_DONTWAIT)
                                    : read(theLink.inFd, buffer, want);
        if (n == 0) { theLink.gone = true; return; }
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            theLink.gone = true;
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (theLink.channel == Channel::Telnet) telnetByte(buffer[i]);
            else theLink.input.push_back(buffer[i]);
        }
    }
}

bool carrierLine() {
    if (peerGone()) return false;
    if (!theLink.modemLines) return true;
    int lines = 0;
    if (ioctl(theLink.inFd, TIOCMGET, &lines) != 0) return true;
    return (lines & TIOCM_CD) != 0;
}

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

bool sameTty(int a, int b) {
    struct stat sa{}, sb{};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev && sa.st_ino == sb.st_ino;
}

bool isSocket(int fd) {
    struct stat s{};
    return fstat(fd, &s) == 0 && S_ISSOCK(s.st_mode);
}

void setSignals() {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &theLink.oldPipe);
    // No SA_RESTART: a hang-up also wakes a poll that is waiting on the caller.
    struct sigaction hup{};
    hup.sa_handler = onHangup;
    sigemptyset(&hup.sa_mask);
    sigaction(SIGHUP, &hup, &theLink.oldHup);
    theLink.signalsSet = true;
}

void release() {
    for (SavedTty& t : theLink.ttys)
        if (t.fd >= 0) tcsetattr(t.fd, TCSANOW, &t.mode);
    if (theLink.ownsFds) {
        if (theLink.inFd > 2) close(theLink.inFd);
        if (theLink.outFd != theLink.inFd && theLink.outFd > 2) close(theLink.outFd);
    }
    if (theLink.signalsSet) {
        sigaction(SIGPIPE, &theLink.oldPipe, nullptr);
        sigaction(SIGHUP, &theLink.oldHup, nullptr);
    }
    theLink = LinkState{};
}

bool fail(const std::string& setting, const std::string& why) {
    lastError = setting + ": " + why;
    return false;
}

bool parseFd(const std::string& text, int& fd) {
    if (text.empty() || text.size() > 9) return false;
    fd = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        fd = fd * 10 + (c - '0');
    }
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

// name is how the setting is shown in an error: "DOOR_COM1=value" or the default's.
bool attach(const std::string& name, const std::string& value, std::string& id) {
    if (value.rfind("connect:", 0) == 0) {
        int port = -1;
        if (!parseFd(value.substr(8), port) || port < 1 || port > 65535)
            return fail(name, "not a port number (1 to 65535)");
        int fd = connectLocal(port);
        if (fd < 0) return fail(name, std::string("cannot connect to 127.0.0.1:") + std::to_string(port) + ": " +
                                          std::strerror(errno));
        theLink.channel = Channel::Socket;
        theLink.inFd = theLink.outFd = fd;
        theLink.ownsFds = true;
        id = "Linux socket to 127.0.0.1:" + std::to_string(port);
    } else if (value == "stdio") {
        theLink.channel = Channel::Stdio;
        theLink.inFd = 0;
        theLink.outFd = 1;
        id = "Linux standard input and output";
    } else if (value.rfind("socket:", 0) == 0 || value.rfind("telnet:", 0) == 0) {
        bool telnet = value[0] == 't';
        int fd = -1;
        if (!parseFd(value.substr(7), fd)) return fail(name, "not a descriptor number");
        if (fcntl(fd, F_GETFD) < 0) return fail(name, "descriptor " + std::to_string(fd) + " is not open");
        theLink.channel = telnet ? Channel::Telnet : Channel::Socket;
        theLink.inFd = theLink.outFd = fd;
        theLink.ownsFds = true;
        id = std::string("Linux ") + (telnet ? "telnet " : "") + "socket fd " + std::to_string(fd);
    } else if (!value.empty() && value[0] == '/') {
        // Without O_NONBLOCK a modem line that wants carrier would hold the open.
        int fd = open(value.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return fail(name, std::strerror(errno));
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        theLink.channel = Channel::Device;
        theLink.inFd = theLink.outFd = fd;
        theLink.ownsFds = true;
        int lines = 0;
        theLink.modemLines = isatty(fd) && ioctl(fd, TIOCMGET, &lines) == 0;  // a pty has none
        id = "Linux serial " + value;
    } else {
        return fail(name, "expected a device path, socket:N, telnet:N, connect:PORT or stdio");
    }
    theLink.inIsSocket = isSocket(theLink.inFd);
    theLink.outIsSocket = isSocket(theLink.outFd);
    if (theLink.inFd <= 1 || theLink.outFd <= 1) platform::machine().detachLocalTerminal();
    makeRaw(theLink.inFd, theLink.ttys[0]);
    if (theLink.outFd != theLink.inFd && !sameTty(theLink.inFd, theLink.outFd)) makeRaw(theLink.outFd, theLink.ttys[1]);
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
        if (ioctl(theLink.outFd, TIOCOUTQ, &kernel) != 0 || kernel < 0) kernel = 0;
        size_t queued = theLink.output.size() + static_cast<size_t>(kernel);
        if (queued == 0) break;
        stalledMs = queued < last ? 0 : stalledMs + StepMs;
        last = queued;
        if (!theLink.output.empty()) {
            waitWritable(StepMs);
        } else {
            timespec step{0, StepMs * 1'000'000L};
            nanosleep(&step, nullptr);
        }
        totalMs += StepMs;
    }
    if (theLink.modemLines && !peerGone()) tcdrain(theLink.outFd);
}

}  // namespace

std::vector<std::string>& linkTrace() {
    static std::vector<std::string> calls;
    return calls;
}

const std::string& linkError() { return lastError; }

void setDefaultChannel(int comPort, std::string setting) {
    if (setting.empty()) defaultChannels.erase(comPort);
    else defaultChannels[comPort] = std::move(setting);
}

bool openLink(int comPort, std::string& driverId) {
    trace("open");
    if (theLink.channel != Channel::None) release();
    hangupSignalled = 0;
    lastError.clear();
    std::string name = "DOOR_COM" + std::to_string(comPort);
    const char* env = std::getenv(name.c_str());
    std::string value, shownAs;
    if (env) {
        value = env;
        shownAs = name + "=" + value;
    } else if (auto d = defaultChannels.find(comPort); d != defaultChannels.end()) {
        value = d->second;
        shownAs = "COM" + std::to_string(comPort) + " default " + value;
    } else {
        return fail(name, "not set");
    }
    std::string id;
    if (!attach(shownAs, value, id)) {
        theLink = LinkState{};
        return false;
    }
    driverId = id;
    if (theLink.channel == Channel::Telnet) {
        // The door echoes, and reads the caller key by key with all eight bits.
        ask(Will, OptEcho);
        ask(Will, OptSga);
        ask(Do, OptSga);
        ask(Will, OptBinary);
        ask(Do, OptBinary);
    }
    return true;
}

void sendByte(uint8_t byte) {
    trace("send");
    if (theLink.channel == Channel::None) return;
    if (theLink.channel == Channel::Telnet && byte == Iac) {
        const uint8_t doubled[2] = {Iac, Iac};
        writeRaw(doubled, 2);
    } else {
        writeRaw(&byte, 1);
    }
}

uint8_t receiveByte() {
    trace("receive");
    if (theLink.channel == Channel::None) return 0;
    flushOutput();
    pump();
    // Called after linkStatus showed a byte; should one be missing, wait for it as the
    // driver did, but never past a hang-up.
    while (theLink.input.empty() && !peerGone()) {
        pollfd p{theLink.inFd, POLLIN, 0};
        if (poll(&p, 1, 1000) > 0) pump();
    }
    if (theLink.input.empty()) return 0;
    uint8_t byte = theLink.input.front();
    theLink.input.pop_front();
    return byte;
}

LinkStatus linkStatus() {
    trace("status");
    if (theLink.channel == Channel::None) return {};
    flushOutput();
    pump();
    return {!theLink.input.empty(), carrierLine()};
}

void closeLink() {
    trace("close");
    if (theLink.channel != Channel::None) drain();
    platform::machine().delay(500);
    if (theLink.channel != Channel::None) release();
}

int linkWaitFd() {
    if (theLink.channel == Channel::None || peerGone()) return -1;
    return theLink.inFd;
}

}  // namespace doorkit
