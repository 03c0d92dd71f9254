/*
 * Decides whether a batch settings file may drive a run and keeps its text, read through the same
 * descriptor that was checked. CheckSettingsFile opens the path once, judges the open descriptor
 * with fstat rather than the name, and fills Message and sets State to Refused on the first
 * failure. CheckHistoryDatabase takes the check's OthersMayRead together with the already read
 * HistoryDatabase value.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "batch/settings_file.h"
#include "core/report_options.h"
#include "history/postgres_history.h"
#include "platform/read_file.h"

namespace quillory {

SettingsFileCheck CheckSettingsFile(const std::string& path) {
    SettingsFileCheck check;
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; the file's type is judged afterwards on the
    // descriptor.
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
        // Only the group and other read bits count: mode 0600 gives false and 0640 gives true.
        check.OthersMayRead = (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
        // A nonzero result is an errno value, which becomes the refusal's text.
        if (int error = ReadRest(fd, check.Text))
            refuse(std::strerror(error));
        else if (check.Text.find('\0') != std::string::npos)
            refuse("it holds NUL bytes (not a text file)");
    }
    // Reached on every path after a successful open, refused or not.
    close(fd);
    return check;
}

std::string CheckHistoryDatabase(const SettingsFileCheck& check, const GeneralOptions& general) {
    const std::string& connection = general.HistoryDatabase;
    // An empty value is accepted without parsing.
    if (connection.empty()) return {};
    if (std::string problem = ConnectionProblem(connection); !problem.empty())
        return "HistoryDatabase is not a connection string libpq can read: " + problem;
    // A password is refused only when group or others may read the file, so a parsable string in a
    // 0600 file passes.
    if (check.OthersMayRead && ConnectionHoldsPassword(connection))
        return "HistoryDatabase holds a password, and other users may read the file: put the password in "
               "~/.pgpass (mode 0600) or a service file instead, or make the file readable by its owner alone";
    return {};
}

}  // namespace quillory
