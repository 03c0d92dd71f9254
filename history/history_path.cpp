/*
 * Works out where the history file lives by default, creates the folders above it, and gives every
 * base directory one canonical spelling. DefaultHistoryPath tries STATE_DIRECTORY, then
 * XDG_STATE_HOME, then the home folder. CanonicalBase uses realpath, and when that fails it cleans
 * the path up by its text alone.
 */
#include "history/history_path.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <memory>
#include <cstdlib>
#include <cstring>

namespace quillory {

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // A relative HOME is ignored, and the password entry is looked up for the real user id.
    if (home && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return {};
}

// "." and ".." taken out and "/" not doubled, by the text alone.
std::string Lexical(const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char here[PATH_MAX];
        // If the current folder cannot be read, the path is returned unchanged and still relative.
        if (getcwd(here, sizeof here) == nullptr) return path;
        absolute = std::string(here) + "/" + path;
    }
    std::string result;
    size_t start = 0;
    // The <= lets the loop handle the text after the last '/'; at that point end equals the size
    // and start moves past it.
    while (start <= absolute.size()) {
        size_t end = absolute.find('/', start);
        if (end == std::string::npos) end = absolute.size();
        const std::string part = absolute.substr(start, end - start);
        if (part == "..") {
            const size_t slash = result.rfind('/');
            // At the top there is nothing left to erase, so ".." stays at the root:
            // "/a/./b/../c//" gives "/a/c" and "/.." gives "/".
            result.erase(slash == std::string::npos ? 0 : slash);
        } else if (!part.empty() && part != ".") {
            result += "/" + part;
        }
        start = end + 1;
    }
    return result.empty() ? "/" : result;
}

}  // namespace

std::string CanonicalBase(const std::string& base) {
    if (base.empty()) return base;
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(base.c_str(), nullptr), &std::free);
    // realpath succeeds only for a path that exists; otherwise only ".", ".." and doubled slashes
    // are dealt with.
    return resolved ? std::string(resolved.get()) : Lexical(base);
}

std::string DefaultHistoryPath() {
    // systemd may name several folders, separated by colons: the first is this one's.
    if (const char* service = std::getenv("STATE_DIRECTORY"); service && service[0] == '/') {
        std::string folder(service);
        folder = folder.substr(0, folder.find(':'));
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        // A folder of "/" would give "//history.sqlite", so the empty prefix makes it
        // "/history.sqlite".
        return (folder == "/" ? "" : folder) + "/history.sqlite";
    }
    // The base-directory rules ignore a relative value.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/quillory/history.sqlite";
    std::string home = HomeFolder();
    while (!home.empty() && home.back() == '/') home.pop_back();
    // Never "/.local": the root folder is nobody's home.
    if (home.empty()) return geteuid() == 0 ? "/var/lib/quillory/history.sqlite" : std::string();
    return home + "/.local/state/quillory/history.sqlite";
}

std::string CreateHistoryFolder(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return {};
    std::string folder = path.substr(0, slash);
    for (std::string::size_type end = 1; end != std::string::npos;) {
        // Each pass creates one more prefix: the folder "/var/lib/q" gives mkdir on "/var", then
        // "/var/lib", then "/var/lib/q". Folders already there are left alone.
        end = folder.find('/', end + 1);
        std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
        return "The folder " + part + " for the history file could not be created: " + std::strerror(errno);
    }
    struct stat info {};
    // EEXIST also comes back when a file holds that name, so the final folder is checked to be a
    // directory.
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return "The folder " + folder + " of the history file is not a folder.";
    return {};
}

}  // namespace quillory
