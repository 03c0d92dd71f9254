/*
 * Refuses anything but a regular file by kind, judging first by stat so devices and FIFOs are
 * never opened. It then opens non-blocking and checks the descriptor's own facts again before
 * returning the descriptor and size.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillory {

namespace {

const char* KindOf(mode_t mode) {
    // An empty Kind marks a regular file, so callers test *Kind to tell acceptance from refusal.
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

}  // namespace

OpenedRegularFile OpenRegularFile(const std::string& path) {
    OpenedRegularFile file;
    struct stat facts {};
    if (stat(path.c_str(), &facts) != 0) {
        file.Error = errno;
        return file;
    }
    file.Kind = KindOf(facts.st_mode);
    if (*file.Kind) return file;
    // The name may have been replaced since: the descriptor's own facts decide.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Error takes errno from whichever of open or fstat failed; the descriptor is closed only when
    // open succeeded.
    if (fd < 0 || fstat(fd, &facts) != 0) {
        file.Error = errno;
        if (fd >= 0) close(fd);
        return file;
    }
    file.Kind = KindOf(facts.st_mode);
    if (*file.Kind) {
        close(fd);
        return file;
    }
    file.Fd = fd;
    file.Size = static_cast<uint64_t>(facts.st_size);
    return file;
}

}  // namespace quillory
