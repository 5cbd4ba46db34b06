// The terminal's flowing output written on a thread of its own: every byte arrives once and
// in order, however small and large writes mix, and a reader that goes away ends it
// without a hang.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "OutputWriter.h"

using platform::OutputWriter;

namespace {

// Everything read from fd until its end.
std::thread readAll(int fd, std::string& into) {
    return std::thread([fd, &into] {
        char buf[65536];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) into.append(buf, static_cast<size_t>(n));
    });
}

}  // namespace

TEST(OutputWriter, EveryByteOnceAndInOrder) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    std::string got, sent;
    std::thread reader = readAll(p[0], got);
    {
        OutputWriter out(p[1]);
        // Sizes on both sides of the hand-over's and the backlog's bounds, written while
        // output flows and, now and then, as a paint before a wait.
        const size_t sizes[] = {1, 3, OutputWriter::DirectBytes - 1, OutputWriter::DirectBytes, 70000, 2,
                                OutputWriter::MaxPending + 5, 1, 300000, 17};
        for (int round = 0; round < 40; ++round) {
            size_t size = sizes[static_cast<size_t>(round) % std::size(sizes)];
            std::string chunk(size, '\0');
            for (size_t i = 0; i < size; ++i) chunk[i] = static_cast<char>('a' + (sent.size() + i) % 26);
            ASSERT_EQ(round % 7 == 6 ? out.now(chunk) : out.flowing(chunk), 0);
            sent += chunk;
        }
        ASSERT_EQ(out.now("end"), 0);
        sent += "end";
    }
    close(p[1]);
    reader.join();
    close(p[0]);
    ASSERT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent) << "the bytes came out of order";
}

TEST(OutputWriter, AReaderGoneEndsTheOutput) {
    signal(SIGPIPE, SIG_IGN);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    close(p[0]);
    OutputWriter out(p[1]);
    const std::string big(1 << 20, 'x');
    int err = 0;
    for (int i = 0; i < 8 && err == 0; ++i) err = out.flowing(big);
    if (err == 0) err = out.drain();
    EXPECT_EQ(err, EPIPE);
    EXPECT_EQ(out.now("more"), EPIPE);
    close(p[1]);
}
