/*
 * Builds files, links and directories with exact sizes, times and modes under a new temporary
 * directory, plus helpers that read reports back. Each builder returns the tree so that calls
 * chain. File() calls Times() after creating the file, and the destructor opens up directories
 * before removing everything.
 */
#include "support/temp_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quillory::testing {

namespace fs = std::filesystem;

TempTree::TempTree() {
    std::string pattern = (fs::temp_directory_path() / "quillory-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the directory, so root_ is set only once
    // the directory exists; on failure it throws.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

TempTree::~TempTree() {
    std::error_code ignored;
    // Read-only directories would stop the removal.
    for (auto it = fs::recursive_directory_iterator(root_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0755);
    fs::remove_all(root_, ignored);
}

TempTree& TempTree::Dir(const std::string& relative) {
    fs::create_directories(Path(relative));
    return *this;
}

TempTree& TempTree::File(const std::string& relative, uint64_t size, int64_t mtime, mode_t mode) {
    fs::path path = Path(relative);
    fs::create_directories(path.parent_path());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // ftruncate sets the length without writing data, so even a large size takes almost no disk
    // space.
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) throw std::runtime_error("cannot make " + relative);
    close(fd);
    Times(relative, mtime, mtime);
    // Done last because open's 0644 is reduced by the umask; chmod gives exactly the mode asked
    // for.
    chmod(path.c_str(), mode);
    return *this;
}

TempTree& TempTree::Symlink(const std::string& relative, const std::string& target) {
    // The target is stored as given, not resolved, and no parent directories are made.
    fs::create_symlink(target, Path(relative));
    return *this;
}

TempTree& TempTree::HardLink(const std::string& relative, const std::string& existing) {
    fs::create_directories(fs::path(Path(relative)).parent_path());
    fs::create_hard_link(Path(existing), Path(relative));
    return *this;
}

TempTree& TempTree::Times(const std::string& relative, int64_t mtime, int64_t atime) {
    // utimensat takes access time first and modification time second. With AT_SYMLINK_NOFOLLOW it
    // sets a symlink's own times rather than its target's.
    struct timespec times[2] = {{static_cast<time_t>(atime), 0}, {static_cast<time_t>(mtime), 0}};
    if (utimensat(AT_FDCWD, Path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("cannot set times of " + relative);
    return *this;
}

// timegm reads the fields as UTC whatever TZ says. UtcTime(2026, 12, 14, 10, 5) fills year 126 and
// month 11.
int64_t UtcTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<int64_t>(timegm(&t));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// For example, "a\r\nb" gives {"a", "b<no CR LF>"}. A text ending in CR LF gives no empty last
// line, and a bare LF stays inside its line.
std::vector<std::string> ReportLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

}  // namespace quillory::testing
