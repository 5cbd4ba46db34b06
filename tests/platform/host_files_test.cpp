// Which file a look found: the identity the commands, the trimmer and joinform check
// before they rename, delete or take back a file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "HostFiles.h"
#include "ScratchDir.h"

using namespace platform;

namespace {
struct stat look(const char* path) {
    struct stat st{};
    EXPECT_EQ(lstat(path, &st), 0) << path;
    return st;
}
}  // namespace

TEST(HostFiles, FileIdentityIsTheInodeNotTheNameOrTheBytes) {
    ScratchDir dir;
    ScratchDir::write("A", "same bytes");
    ScratchDir::write("B", "same bytes");
    ASSERT_EQ(link("A", "A.HARD"), 0);
    const struct stat a = look("A");

    EXPECT_TRUE(sameFile(a, look("A")));
    EXPECT_TRUE(sameFile(a, look("A.HARD")));
    EXPECT_FALSE(sameFile(a, look("B")));

    int fd = open("A", O_RDONLY);
    ASSERT_GE(fd, 0);
    struct stat byFd{};
    ASSERT_EQ(fstat(fd, &byFd), 0);
    close(fd);
    EXPECT_TRUE(sameFile(byFd, a.st_dev, a.st_ino));

    // A file renamed over the name is another file under it.
    ASSERT_EQ(std::rename("B", "A"), 0);
    EXPECT_FALSE(sameFile(look("A"), a.st_dev, a.st_ino));
    EXPECT_TRUE(sameFile(look("A.HARD"), a));
}
