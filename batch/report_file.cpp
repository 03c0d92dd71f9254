#include "batch/report_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

namespace quillory {

LockedReportFile::LockedReportFile(std::string path) : path_(std::move(path)) {}

LockedReportFile::~LockedReportFile() {
    if (newFd_ >= 0) close(newFd_);
    // A named file beside the report file that never took its place.
    if (!newName_.empty()) unlinkat(dirFd_, newName_.c_str(), 0);
    if (fd_ >= 0) close(fd_);
    if (dirFd_ >= 0) close(dirFd_);
}

bool LockedReportFile::Refuse(const std::string& why) {
    problem_ = "cannot use report file " + path_ + ": " + why;
    return false;
}

bool LockedReportFile::RefuseErrno(const std::string& what) {
    problem_ = what + " " + path_ + ": " + std::strerror(errno);
    return false;
}

bool LockedReportFile::Open() {
    const size_t slash = path_.rfind('/');
    dir_ = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
    base_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    if (base_.empty() || base_ == "." || base_ == "..") return Refuse("not a regular file");
    dirFd_ = open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat dir;
    if (dirFd_ < 0 || fstat(dirFd_, &dir) != 0) return RefuseErrno("cannot create report file");

    // In a world-writable sticky folder (/tmp) anybody may leave a link or a file
    // under the name: only the caller's own, or the folder owner's, are used, as the
    // kernel's protected_symlinks and protected_regular would decide.
    const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    const uid_t me = geteuid();
    const auto foreign = [&](uid_t owner) { return shared && owner != me && owner != dir.st_uid; };

    struct stat entry;
    if (fstatat(dirFd_, base_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(entry.st_mode)) {
            if (foreign(entry.st_uid)) return Refuse("it is another user's symbolic link in a shared folder");
            writesInPlace_ = true;  // replacing the name would replace the link, not its file
            struct stat target;
            if (fstatat(dirFd_, base_.c_str(), &target, 0) == 0 && !S_ISREG(target.st_mode))
                return Refuse("not a regular file");
        } else if (!S_ISREG(entry.st_mode)) {
            return Refuse("not a regular file");
        }
    }
    // O_NONBLOCK: a FIFO put in its place meanwhile must not hang the run.
    const int flags =
        O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (writesInPlace_ ? 0 : O_NOFOLLOW);
    fd_ = openat(dirFd_, base_.c_str(), flags, 0666);
    if (fd_ < 0) {
        if (errno == ELOOP) return Refuse("it is a symbolic link");
        if (errno == ENXIO) return Refuse("not a regular file");
        return RefuseErrno("cannot create report file");
    }
    if (fstat(fd_, &st_) != 0) return RefuseErrno("cannot create report file");
    if (!S_ISREG(st_.st_mode)) return Refuse("not a regular file");
    if (!writesInPlace_ && foreign(st_.st_uid)) return Refuse("it belongs to another user in a shared folder");
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);

    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return RefuseErrno("cannot lock report file");
        problem_ = "report file " + path_ + " is in use by another run";
        return false;
    }
    return true;
}

bool LockedReportFile::IsFile(const struct stat& st) const {
    return fd_ >= 0 && st.st_dev == st_.st_dev && st.st_ino == st_.st_ino;
}

// A hidden, unpredictable name in the report file's folder.
std::string LockedReportFile::NameBeside() const {
    static std::random_device random;
    return "." + base_ + ".quillory-" + std::to_string(random() % 1000000000u);
}

bool LockedReportFile::MakeFileBeside() {
    // An unnamed file leaves nothing behind when the run is killed.
    newFd_ = openat(dirFd_, ".", O_TMPFILE | O_RDWR | O_APPEND | O_CLOEXEC, 0600);
    if (newFd_ >= 0) return true;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    // File systems without unnamed files: a hidden name beside the report file.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = NameBeside();
        newFd_ = openat(dirFd_, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (newFd_ >= 0) {
            newName_ = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool LockedReportFile::Begin() {
    if (!writesInPlace_ && !MakeFileBeside()) writesInPlace_ = true;
    if (writesInPlace_) {
        if (ftruncate(fd_, 0) != 0) return RefuseErrno("cannot empty report file");
        writeFd_ = fd_;
    } else {
        writeFd_ = newFd_;
    }
    completeSize_ = 0;
    return true;
}

void LockedReportFile::MarkComplete() {
    struct stat st;
    if (fstat(writeFd_, &st) == 0) completeSize_ = st.st_size;
}

void LockedReportFile::CutBackToComplete() {
    if (ftruncate(writeFd_, completeSize_) != 0)
        problem_ = std::string("cannot cut back report file ") + path_ + ": " + std::strerror(errno);
}

bool LockedReportFile::LinkBeside(std::string& name) {
    const std::string procPath = "/proc/self/fd/" + std::to_string(newFd_);
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = NameBeside();
        if (linkat(AT_FDCWD, procPath.c_str(), dirFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno == EEXIST) continue;
        // Without /proc, root can still link the descriptor itself.
        if (linkat(newFd_, "", dirFd_, name.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// The locked file was renamed or replaced during the run: its reports go to it, where
// it is now, rather than onto a name that another run may be using.
bool LockedReportFile::CopyIntoLockedFile() {
    if (ftruncate(fd_, 0) != 0) return RefuseErrno("cannot write report file");
    char buffer[1 << 16];
    for (off_t offset = 0; offset < completeSize_;) {
        ssize_t n = pread(newFd_, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return RefuseErrno("cannot write report file");
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(fd_, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return RefuseErrno("cannot write report file");
            done += w;
        }
        offset += n;
    }
    return true;
}

bool LockedReportFile::Publish() {
    if (writesInPlace_) return true;
    // The reports reach the disk before the name does, so that a power cut leaves
    // either the old file or the new one, whole.
    if (fsync(newFd_) != 0) return RefuseErrno("cannot write report file");
    struct stat now;
    if (fstatat(dirFd_, base_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !IsFile(now)) {
        return CopyIntoLockedFile();
    }
    // The new file keeps the old one's owner (when root runs) and permissions.
    if (geteuid() == 0 && fchown(newFd_, st_.st_uid, st_.st_gid) != 0) return RefuseErrno("cannot write report file");
    if (fchmod(newFd_, st_.st_mode & 0777) != 0) return RefuseErrno("cannot write report file");
    std::string name = newName_;
    if (name.empty() && !LinkBeside(name)) return RefuseErrno("cannot write report file");
    newName_ = name;
    if (renameat(dirFd_, name.c_str(), dirFd_, base_.c_str()) != 0) return RefuseErrno("cannot write report file");
    newName_.clear();
    const int dirFd = openat(dirFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

}  // namespace quillory
