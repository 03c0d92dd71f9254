#include "history/history_path.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillory {

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return {};
}

}  // namespace

std::string DefaultHistoryPath() {
    // The base-directory rules ignore a relative value.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/quillory/history.sqlite";
    std::string home = HomeFolder();
    if (home.empty()) return {};
    if (home.back() == '/') home.pop_back();
    return home + "/.local/state/quillory/history.sqlite";
}

std::string CreateHistoryFolder(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return {};
    std::string folder = path.substr(0, slash);
    for (std::string::size_type end = 1; end != std::string::npos;) {
        end = folder.find('/', end + 1);
        std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
        return "The folder " + part + " for the history file could not be created: " + std::strerror(errno);
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return "The folder " + folder + " of the history file is not a folder.";
    return {};
}

}  // namespace quillory
