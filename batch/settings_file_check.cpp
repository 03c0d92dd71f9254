#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "batch/settings_file.h"
#include "platform/read_file.h"

namespace quillory {

SettingsFileCheck CheckSettingsFile(const std::string& path) {
    SettingsFileCheck check;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // A missing file is most often a typo in a crontab line: running the defaults
        // instead would write a report of / that nobody asked for.
        check.State = SettingsFileCheck::Refused;
        check.Message = "cannot read settings file " + path + ": " + std::strerror(errno);
        return check;
    }
    struct stat st;
    auto refuse = [&](const std::string& why) {
        check.State = SettingsFileCheck::Refused;
        check.Message = "cannot use settings file " + path + ": " + why;
    };
    if (fstat(fd, &st) != 0) {
        refuse(std::strerror(errno));
    } else if (!S_ISREG(st.st_mode)) {
        refuse("not a regular file");
    } else if (static_cast<uint64_t>(st.st_size) > kMaxSettingsFileSize) {
        refuse("larger than 1 MiB");
    } else {
        if (int error = ReadRest(fd, check.Text))
            refuse(std::strerror(error));
        else if (check.Text.find('\0') != std::string::npos)
            refuse("it holds NUL bytes (not a text file)");
    }
    close(fd);
    return check;
}

}  // namespace quillory
