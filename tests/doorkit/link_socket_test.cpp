// The link over a socket handed to the door, raw and telnet, driven from the other end
// of a socketpair.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "LinkHost.h"
#include "Telnet.h"
#include "link_peer.h"

using namespace doorkit;
using namespace linktest;
using namespace std::string_literals;

namespace {

// What the door asks for as a telnet channel opens (the filter's own test spells it out).
const std::string Negotiation = doorkit::TelnetFilter().start();  // DO BINARY

// Holds both ends of a socketpair. The door end goes to the link as a number in the setting text,
// and once a link has opened it the link closes it, so TearDown closes only the peer end.
struct SocketLink : LinkFixture {
    int door = -1, peer = -1;
    void SetUp() override {
        LinkFixture::SetUp();
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        door = fds[0];
        peer = fds[1];
        // Death by SIGPIPE must be the link's business to prevent, not the test runner's.
        signal(SIGPIPE, SIG_DFL);
    }
    // The base class closes the link first, while the peer is still open unless the test hung up,
    // so an ordinary close isn't seen by the link as a lost caller.
    void TearDown() override {
        LinkFixture::TearDown();
        if (peer >= 0) close(peer);
    }
    void hangUp() {
        // Setting -1 afterwards keeps TearDown from closing the same number twice, when it might
        // already belong to another descriptor.
        close(peer);
        peer = -1;
    }
};

TEST_F(SocketLink, RawBytesPassUnchangedBothWaysAndInOrder) {
    std::string id = "unchanged";
    ASSERT_TRUE(openWith("socket:" + std::to_string(door), id));
    EXPECT_EQ(id, "Linux socket fd " + std::to_string(door));

    sendText(allBytes());
    EXPECT_TRUE(sameBytes(readBytes(peer, 256), allBytes()));

    EXPECT_FALSE(linkStatus().dataAvailable);
    writeAll(peer, allBytes());
    // No polling loop is needed here: on a local socketpair the bytes are readable at the other
    // end as soon as the write returns, so a single status call must find them.
    LinkStatus s = linkStatus();
    EXPECT_TRUE(s.dataAvailable);
    EXPECT_TRUE(s.carrier);
    EXPECT_TRUE(sameBytes(receiveWaiting(), allBytes()));
    EXPECT_EQ(linkWaitFd(), door);
}

// Three bytes sent become four on the wire, because 0xFF starts a telnet command and must be
// doubled to pass as data.
TEST_F(SocketLink, TelnetDoorAsksForBinaryCharacterModeAndDoublesIac) {
    std::string id;
    ASSERT_TRUE(openWith("telnet:" + std::to_string(door), id));
    EXPECT_EQ(id, "Linux telnet socket fd " + std::to_string(door));
    // The opening request has to be read off first, or it would stand in front of the bytes
    // compared below.
    EXPECT_EQ(readBytes(peer, Negotiation.size()), Negotiation);

    // The literal is split because a hex escape takes as many hex digits as follow, and "b" is
    // one.
    sendText("a\xFF" "b");
    EXPECT_EQ(readBytes(peer, 4), "a\xFF\xFF" "b");
}

// The filter's own cases are in telnet_test.cpp; here only that the channel runs it:
// commands out of the input, answers on the wire.
TEST_F(SocketLink, TelnetCommandsSplitAcrossReadsAreTakenOutAndAnswered) {
    std::string id;
    ASSERT_TRUE(openWith("telnet:" + std::to_string(door), id));
    ASSERT_EQ(readBytes(peer, Negotiation.size()), Negotiation);
    std::string keys;
    // The cuts fall inside the sequences. The FF ending the first chunk pairs with the FF starting
    // the second and gives one data byte FF. FF FD ends the second chunk and its option 18 opens
    // the third, so that command vanishes from the input. What remains is a, FF, b, c.
    for (const std::string& chunk : {"a\xFF"s, "\xFF" "b\xFF\xFD"s, "\x18" "c"s}) {
        writeAll(peer, chunk);
        // Waits up to about 100 ms. Each chunk completes at least one key, so the loop normally
        // ends early.
        for (int i = 0; i < 100 && !linkStatus().dataAvailable; ++i) usleep(1000);
        keys += receiveWaiting();
    }
    EXPECT_EQ(keys, "a\xFF" "bc");
    EXPECT_EQ(readBytes(peer, 3), "\xFF\xFC\x18");  // WONT for an option we do not offer
}

// The byte is written before the hang-up, so the link must report the lost carrier and the waiting
// key at the same time. A door that stopped reading at carrier loss would drop it.
TEST_F(SocketLink, CallerHangingUpIsALostCarrierAndTheirLastKeyIsKept) {
    std::string id;
    ASSERT_TRUE(openWith("socket:" + std::to_string(door), id));
    EXPECT_TRUE(linkStatus().carrier);
    writeAll(peer, "q");
    hangUp();
    LinkStatus s = linkStatus();
    EXPECT_FALSE(s.carrier);
    ASSERT_TRUE(s.dataAvailable);
    EXPECT_EQ(receiveByte(), 'q');
    EXPECT_FALSE(linkStatus().dataAvailable);
    EXPECT_EQ(linkWaitFd(), -1);
    sendText("nobody hears this");  // returns at once, no SIGPIPE
    EXPECT_FALSE(linkStatus().carrier);
}

// Each kind gets its own socketpair, since closeLink releases the descriptor it was given. SetUp
// left SIGPIPE at its default, so an unguarded write after the hang-up would end the test process.
TEST_F(SocketLink, CallerHangingUpInTheMiddleOfOutputNeitherKillsNorHangsTheDoor) {
    for (const char* kind : {"socket:", "telnet:"}) {
        SCOPED_TRACE(kind);
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        std::string id;
        ASSERT_TRUE(openWith(kind + std::to_string(fds[0]), id));
        // The caller reads a little, then drops the line while the door is blocked on a
        // full socket buffer.
        std::thread caller([fd = fds[1]] {
            readBytes(fd, 20000);
            close(fd);
        });
        // Two million bytes are far more than the 20,000 the caller reads, so output is still
        // running when the line drops, and the remaining calls must return without a caller.
        for (int i = 0; i < 2'000'000; ++i) sendByte(static_cast<uint8_t>(i));
        caller.join();
        EXPECT_FALSE(linkStatus().carrier);
        closeLink();
    }
}

// The default action of SIGHUP would end the process, so surviving raise shows that the open link
// handles it. The handler has run by the time raise returns, so the next status call must already
// see the loss.
TEST_F(SocketLink, HangupSignalIsALostCarrierNotDeath) {
    std::string id;
    ASSERT_TRUE(openWith("socket:" + std::to_string(door), id));
    raise(SIGHUP);
    EXPECT_FALSE(linkStatus().carrier);
    closeLink();
    // Once released the program's own handling of the signals is back.
    struct sigaction now{};
    // A null new action only queries the current one. SIG_DFL is what SetUp installed before the
    // link was opened.
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(SocketLink, CloseDrainsPausesHalfASecondAndReleasesTheDescriptor) {
    std::string id;
    ASSERT_TRUE(openWith("socket:" + std::to_string(door), id));
    std::string heard;
    // Asks for 5000 bytes although only 3000 come, so the read goes on until the door's end
    // closes, and heard holds everything delivered before that.
    std::thread caller([&] { heard = readBytes(peer, 5000); });  // until the door lets go
    const std::string farewell(3000, '.');
    sendText(farewell);
    uint64_t before = machine.millis();
    closeLink();
    caller.join();
    // Measured on the machine's own clock, which is why an exact 500 can be expected.
    EXPECT_EQ(machine.millis() - before, 500u);
    EXPECT_TRUE(sameBytes(heard, farewell));
    // F_GETFD fails on a closed descriptor, which shows that the link closed the one handed to it.
    EXPECT_EQ(fcntl(door, F_GETFD), -1);
}

TEST_F(SocketLink, PortNumberPicksItsOwnVariable) {
    std::string id;
    setenv("DOOR_COM1", ("socket:" + std::to_string(door)).c_str(), 1);
    id = "kept";
    // Port 1 has a usable setting, yet port 2 must not borrow it. A failed open leaves id as it
    // was and names the variable it looked for.
    EXPECT_FALSE(openLink(2, id));
    EXPECT_EQ(id, "kept");
    EXPECT_EQ(linkError(), "DOOR_COM2: not set");
    ASSERT_TRUE(openWith("telnet:" + std::to_string(door), id, 2));
    EXPECT_EQ(id, "Linux telnet socket fd " + std::to_string(door));
    EXPECT_EQ(readBytes(peer, Negotiation.size()), Negotiation);
}

// After each refusal the link must act as a closed one: sending returns, no data, no carrier, and
// -1 to wait on. The connect cases mark the edges of the port range, and "+80" shows that a sign
// is refused even before a valid number.
TEST_F(SocketLink, UnusableSettingsAnswerNoDriverAndTheOperationsStillReturn) {
    const struct {
        const char* setting;
        const char* error;
    } cases[] = {
        {"socket:abc", "DOOR_COM1=socket:abc: not a descriptor number"},
        {"telnet:", "DOOR_COM1=telnet:: not a descriptor number"},
        {"socket:987", "DOOR_COM1=socket:987: descriptor 987 is not open"},
        {"/nonexistent/ttyS9", "DOOR_COM1=/nonexistent/ttyS9: No such file or directory"},
        {"COM1", "DOOR_COM1=COM1: expected a device path, socket:N, telnet:N, connect:PORT or stdio"},
        {"connect:0", "DOOR_COM1=connect:0: not a port number (1 to 65535)"},
        {"connect:65536", "DOOR_COM1=connect:65536: not a port number (1 to 65535)"},
        {"connect:+80", "DOOR_COM1=connect:+80: not a port number (1 to 65535)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        std::string id = "kept";
        EXPECT_FALSE(openWith(c.setting, id));
        EXPECT_EQ(id, "kept");
        EXPECT_EQ(linkError(), c.error);
        sendByte('x');
        LinkStatus s = linkStatus();
        EXPECT_FALSE(s.dataAvailable);
        EXPECT_FALSE(s.carrier);
        EXPECT_EQ(linkWaitFd(), -1);
    }
}

}  // namespace

namespace {

// A board's own port on this machine, as the connect-back channel finds it.
struct Listener {
    int fd = -1;
    int port = 0;
    // Binding with port 0 lets the system choose a free port, which getsockname then reads back.
    // If bind or listen fails, port stays 0, and the connect-back test asserts on that.
    Listener() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof at;
        if (bind(fd, reinterpret_cast<sockaddr*>(&at), len) != 0 || listen(fd, 1) != 0) return;
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len);
        port = ntohs(at.sin_port);
    }
    ~Listener() { close(fd); }
    // The leading :: is needed, as the plain name would find this method itself.
    int accept() const { return ::accept(fd, nullptr, nullptr); }
};

TEST_F(SocketLink, ConnectBackReachesTheBoardsPortWithRawBytesAndSeesTheHangUp) {
    Listener board;
    ASSERT_GT(board.port, 0);
    std::string id;
    // Connecting before accept works on one thread because the listening socket's backlog
    // completes the connection.
    ASSERT_TRUE(openWith("connect:" + std::to_string(board.port), id)) << linkError();
    EXPECT_EQ(id, "Linux socket to 127.0.0.1:" + std::to_string(board.port));
    int caller = board.accept();
    ASSERT_GE(caller, 0);
    sendText(allBytes());
    EXPECT_TRUE(sameBytes(readBytes(caller, 256), allBytes()));  // no telnet doubling of 0xFF
    writeAll(caller, "\xFF\xFD\x01k");
    // Data crosses a TCP connection here, so its arrival is awaited for up to about a second.
    for (int i = 0; i < 100 && !linkStatus().dataAvailable; ++i) usleep(10'000);
    EXPECT_EQ(receiveWaiting(), "\xFF\xFD\x01k");
    close(caller);
    EXPECT_FALSE(linkStatus().carrier);
}

TEST_F(SocketLink, ConnectBackToAPortNobodyListensOnAnswersNoDriver) {
    int port;
    {
        // The inner scope closes the listener before the connect, leaving a port number that was
        // just valid but has nobody behind it.
        Listener gone;
        port = gone.port;
    }
    std::string id = "kept";
    EXPECT_FALSE(openWith("connect:" + std::to_string(port), id));
    EXPECT_EQ(id, "kept");
    EXPECT_EQ(linkError(), "DOOR_COM1=connect:" + std::to_string(port) + ": cannot connect to 127.0.0.1:" +
                               std::to_string(port) + ": Connection refused");
}

TEST_F(SocketLink, DoorsDefaultServesWhileTheVariableIsUnsetAndTheVariableWins) {
    // The default is set apart from the link, so closing the link doesn't remove it. The
    // destructor also runs when an ASSERT leaves the test early, which keeps the default out of
    // later tests.
    struct Reset {
        ~Reset() { setDefaultChannel(1, ""); }
    } reset;
    std::string id;
    setDefaultChannel(1, "socket:" + std::to_string(door));
    ASSERT_TRUE(openLink(1, id)) << linkError();
    EXPECT_EQ(id, "Linux socket fd " + std::to_string(door));
    sendText("raw");
    EXPECT_EQ(readBytes(peer, 3), "raw");
    closeLink();

    // Another port has no default of its own.
    EXPECT_FALSE(openLink(2, id));
    EXPECT_EQ(linkError(), "DOOR_COM2: not set");

    // An explicit setting wins over the default, and a bad default says whose it is.
    setDefaultChannel(1, "socket:987");
    EXPECT_FALSE(openLink(1, id));
    EXPECT_EQ(linkError(), "COM1 default socket:987: descriptor 987 is not open");
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // The unusable default 987 is still in place, so success here proves that the variable was
    // taken. A new pair is needed because the first closeLink released the fixture's door end.
    ASSERT_TRUE(openWith("telnet:" + std::to_string(fds[0]), id));
    EXPECT_EQ(id, "Linux telnet socket fd " + std::to_string(fds[0]));
    closeLink();
    close(fds[1]);

    // Removed again: nothing answers.
    unsetenv("DOOR_COM1");
    setDefaultChannel(1, "");
    EXPECT_FALSE(openLink(1, id));
    EXPECT_EQ(linkError(), "DOOR_COM1: not set");
}

}  // namespace
