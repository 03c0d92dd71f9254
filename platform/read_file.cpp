/*
 * ReadWholeFile opens a path read-only and passes the descriptor to ReadRest, which appends 64 KiB
 * chunks until end of file and retries reads interrupted by EINTR.
 */
#include "platform/read_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quillory {

std::string ReadWholeFile(const char* path) {
    std::string text;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    // A failed open, like a failed read, gives empty or partial text, since ReadWholeFile ignores
    // ReadRest's errno.
    if (fd < 0) return text;
    ReadRest(fd, text);
    close(fd);
    return text;
}

int ReadRest(int fd, std::string& text) {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        text.append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace quillory
