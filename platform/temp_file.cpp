#include "platform/temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace quillory {

namespace {


std::string WorkFileFolder() {
    for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = getenv(var);
        if (value && *value && access(value, W_OK | X_OK) == 0) return value;
    }
    return "/tmp";
}

// A nameless file from the start; not every file system offers it.
int OpenNameless(const std::string& folder) {
    return open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// mkstemp: mode 0600 and a name nobody can guess; the caller removes the name at once.
int OpenNamed(const std::string& folder, std::string& name) {
    std::string pattern = folder + (folder.back() == '/' ? "" : "/") + "quillory-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkostemp(buffer.data(), O_CLOEXEC);
    if (fd >= 0) name = buffer.data();
    return fd;
}

std::string ByDescriptor(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The writer and the loader open the file by name: this name must work.
bool Reopenable(int fd) {
    const int probe = open(ByDescriptor(fd).c_str(), O_RDONLY | O_CLOEXEC);
    if (probe < 0) return false;
    close(probe);
    return true;
}

}  // namespace

PrivateWorkFile::~PrivateWorkFile() { Remove(); }

int PrivateWorkFile::Create() {
    Remove();
    const std::string folder = WorkFileFolder();
    fd_ = OpenNameless(folder);
    if (fd_ >= 0 && Reopenable(fd_)) {
        path_ = ByDescriptor(fd_);
        return 0;
    }
    if (fd_ >= 0) close(fd_);
    std::string name;
    fd_ = OpenNamed(folder, name);
    if (fd_ < 0) return errno;
    if (Reopenable(fd_)) {
        unlink(name.c_str());
        path_ = ByDescriptor(fd_);
    } else {
        namedFile_ = name;
        path_ = name;
    }
    return 0;
}

void PrivateWorkFile::Remove() {
    if (!namedFile_.empty()) unlink(namedFile_.c_str());
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    path_.clear();
    namedFile_.clear();
}

}  // namespace quillory
