// The far end of a link in tests: reads what the door sent, with a real-time bound so a
// broken link fails the test instead of hanging it.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "HeadlessMachine.h"
#include "Link.h"
#include "bytes_testing.h"

namespace linktest {

using doorkit::testing::sameBytes;

// Reads until n bytes came, the peer's end closed, or 5 seconds passed.
inline std::string readBytes(int fd, size_t n) {
    std::string got;
    while (got.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        char buffer[4096];
        size_t want = n - got.size() < sizeof buffer ? n - got.size() : sizeof buffer;
        ssize_t r = read(fd, buffer, want);
        if (r <= 0) break;
        got.append(buffer, static_cast<size_t>(r));
    }
    return got;
}

// Whatever has arrived by now.
inline std::string readWaiting(int fd) {
    std::string got;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return got;
        char buffer[4096];
        ssize_t r = read(fd, buffer, sizeof buffer);
        if (r <= 0) return got;
        got.append(buffer, static_cast<size_t>(r));
    }
}

inline void writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
        if (w <= 0) return;
        done += static_cast<size_t>(w);
    }
}

// Everything the caller has sent that the link now holds.
inline std::string receiveWaiting() {
    std::string got;
    while (doorkit::linkStatus().dataAvailable) got += static_cast<char>(doorkit::receiveByte());
    return got;
}

// As one output operation sends: in one call.
inline void sendText(const std::string& bytes) { doorkit::sendBytes(bytes); }

inline std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

struct LinkFixture : ::testing::Test {
    platform::HeadlessMachine machine;
    void SetUp() override {
        unsetenv("DOOR_COM1");
        unsetenv("DOOR_COM2");
    }
    void TearDown() override { doorkit::closeLink(); }
    bool openWith(const std::string& setting, std::string& id, int port = 1) {
        setenv(("DOOR_COM" + std::to_string(port)).c_str(), setting.c_str(), 1);
        return doorkit::openLink(port, id);
    }
};

}  // namespace linktest
