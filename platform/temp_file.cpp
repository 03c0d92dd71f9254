#include "platform/temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace quillory {

std::string CreatePrivateWorkFile(std::error_code& error) {
    std::string dir;
    for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = getenv(var);
        if (value && *value && access(value, W_OK | X_OK) == 0) {
            dir = value;
            break;
        }
    }
    if (dir.empty()) dir = "/tmp";
    if (dir.back() != '/') dir += '/';
    std::string pattern = dir + "quillory-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkstemp creates the file with mode 0600 and a name nobody can guess.
    int fd = mkstemp(buffer.data());
    if (fd < 0) {
        error = std::error_code(errno, std::generic_category());
        return {};
    }
    close(fd);
    error.clear();
    return std::string(buffer.data());
}

}  // namespace quillory
