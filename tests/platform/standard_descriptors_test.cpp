#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillory {
namespace {

bool IsDevNull(int fd) {
    struct stat facts {};
    return fstat(fd, &facts) == 0 && S_ISCHR(facts.st_mode) && facts.st_rdev == makedev(1, 3);
}

// In a child, with the descriptors of closeMask closed: each of 0-2 is open after the
// call, the closed ones on /dev/null, and the next file opened gets number 3 or more.
int RunWithClosed(unsigned closeMask) {
    const pid_t child = fork();
    if (child == 0) {
        for (int fd = 0; fd <= 2; ++fd)
            if (closeMask & (1u << fd)) close(fd);
        int failures = OpenStandardDescriptors() ? 0 : 1;
        for (int fd = 0; fd <= 2; ++fd)
            if ((closeMask & (1u << fd)) && !IsDevNull(fd)) failures |= 2;
        const int next = open("/dev/null", O_RDONLY);
        if (next <= 2) failures |= 4;
        _exit(failures);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

TEST(OpenStandardDescriptors, FillsEveryClosedOne) {
    for (unsigned mask : {0u, 1u, 2u, 4u, 5u, 6u, 7u}) EXPECT_EQ(RunWithClosed(mask), 0) << "closed mask " << mask;
}

}  // namespace
}  // namespace quillory
