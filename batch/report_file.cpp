#include "batch/report_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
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
    if (dirFd_ < 0 || fstat(dirFd_, &dirSt_) != 0) return RefuseErrno("cannot create report file");
    // Files made without taking an old file's mode get what the caller's umask allows.
    umask_ = umask(0);
    umask(umask_);

    // In a folder that others can write in (world- or group-writable, or another
    // user's), anybody may leave a link or a hard link under the name; only the
    // caller's own links, or root's, are followed.
    const uid_t me = geteuid();
    sticky_ = (dirSt_.st_mode & S_ISVTX) != 0;
    othersWrite_ = (dirSt_.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (dirSt_.st_uid != me && dirSt_.st_uid != 0);

    struct stat entry;
    if (fstatat(dirFd_, base_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(entry.st_mode)) {
            if (othersWrite_ && entry.st_uid != me && entry.st_uid != 0)
                return Refuse("it is another user's symbolic link in a shared folder");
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
    // The checks look at the file that was opened, so a name swapped after the look
    // above cannot slip through.
    if (!writesInPlace_) {
        const std::string unusable = UnusableEntry(st_);
        if (!unusable.empty()) return Refuse(unusable);
    }
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);

    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return RefuseErrno("cannot lock report file");
        problem_ = "report file " + path_ + " is in use by another run";
        return false;
    }
    return true;
}

// Why a regular file under the report file's name may not be replaced, or "".
std::string LockedReportFile::UnusableEntry(const struct stat& entry) const {
    if (!S_ISREG(entry.st_mode)) return "not a regular file";
    // As the kernel's protected_regular decides for a world-writable sticky folder.
    const uid_t me = geteuid();
    if (sticky_ && (dirSt_.st_mode & S_IWOTH) && entry.st_uid != me && entry.st_uid != dirSt_.st_uid)
        return "it belongs to another user in a shared folder";
    // Another name of the file may be a link planted to a file that is not a report.
    if (othersWrite_ && entry.st_nlink > 1) return "it has more than one link (hard links) in a shared folder";
    return {};
}

// A file that another user could have chosen lends the new one nothing: not its
// owner, group or mode.
bool LockedReportFile::InheritsFrom(const struct stat& old) const {
    return !othersWrite_ || (old.st_uid == geteuid() && old.st_nlink == 1);
}

bool LockedReportFile::TakeAttributes(const struct stat& old) {
    if (!InheritsFrom(old)) {
        if (fchmod(newFd_, 0666 & ~umask_) != 0) return RefuseErrno("cannot write report file");
        return true;
    }
    // The new file keeps the old one's owner (when root runs) and permissions.
    if (geteuid() == 0 && fchown(newFd_, old.st_uid, old.st_gid) != 0) return RefuseErrno("cannot write report file");
    if (fchmod(newFd_, old.st_mode & 0777) != 0) return RefuseErrno("cannot write report file");
    return true;
}

bool LockedReportFile::IsFile(const struct stat& st) const {
    return fd_ >= 0 && st.st_dev == st_.st_dev && st.st_ino == st_.st_ino;
}

// An unpredictable name in the report file's folder; prefix "." hides it.
std::string LockedReportFile::NameBeside(const char* prefix) const {
    static std::random_device random;
    return prefix + base_ + ".quillory-" + std::to_string(random() % 1000000000u);
}

bool LockedReportFile::MakeFileBeside() {
    // An unnamed file leaves nothing behind when the run is killed.
    newFd_ = openat(dirFd_, ".", O_TMPFILE | O_RDWR | O_APPEND | O_CLOEXEC, 0600);
    if (newFd_ >= 0) return true;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    // File systems without unnamed files: a hidden name beside the report file.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = NameBeside(".");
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
    if (!writesInPlace_ && !MakeFileBeside()) {
        notice_ = "cannot make a new file beside report file " + path_ + " (" + std::strerror(errno) +
                  "); writing the reports into it in place";
        writesInPlace_ = true;
    }
    if (writesInPlace_) {
        // The report file keeps its old contents until a report is whole.
        if (const int error = staging_.Create()) {
            errno = error;
            return RefuseErrno("cannot make a private work file for report file");
        }
        writeFd_ = staging_.Descriptor();
        if (fcntl(writeFd_, F_SETFL, fcntl(writeFd_, F_GETFL) | O_APPEND) != 0)
            return RefuseErrno("cannot make a private work file for report file");
    } else {
        writeFd_ = newFd_;
    }
    completeSize_ = 0;
    return true;
}

void LockedReportFile::MarkComplete() {
    struct stat st;
    if (fstat(writeFd_, &st) == 0) {
        completeSize_ = st.st_size;
        anyComplete_ = true;
    }
}

void LockedReportFile::CutBackToComplete() {
    if (ftruncate(writeFd_, completeSize_) != 0)
        problem_ = std::string("cannot cut back report file ") + path_ + ": " + std::strerror(errno);
}

bool LockedReportFile::LinkBeside(std::string& name, const char* prefix) {
    const std::string procPath = "/proc/self/fd/" + std::to_string(newFd_);
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = NameBeside(prefix);
        if (linkat(AT_FDCWD, procPath.c_str(), dirFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno == EEXIST) continue;
        // Without /proc, root can still link the descriptor itself.
        if (linkat(newFd_, "", dirFd_, name.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// The in-place fallback: the whole reports go over the old contents only now. Room
// for them is taken first, so that a full disk leaves the old report as it was.
LockedReportFile::Publication LockedReportFile::CopyIntoLockedFile() {
    if (completeSize_ > 0 && fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, completeSize_) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        RefuseErrno("cannot write report file");
        return Publication::Failed;
    }
    // Written from the start, so the descriptor must not append.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_APPEND);
    char buffer[1 << 16];
    for (off_t offset = 0; offset < completeSize_;) {
        const ssize_t n = pread(writeFd_, buffer, std::min<off_t>(sizeof buffer, completeSize_ - offset), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            RefuseErrno("cannot write report file");
            return Publication::Failed;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = pwrite(fd_, buffer + done, static_cast<size_t>(n - done), offset + done);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                RefuseErrno("cannot write report file");
                return Publication::Failed;
            }
            done += w;
        }
        offset += n;
    }
    if (ftruncate(fd_, completeSize_) != 0 || fsync(fd_) != 0) {
        RefuseErrno("cannot write report file");
        return Publication::Failed;
    }
    return Publication::Published;
}

// The new file could not take the name: it stays beside it under a name of its own.
LockedReportFile::Publication LockedReportFile::KeepBeside(const std::string& why) {
    problem_ = "report file " + path_ + " " + why;
    std::string kept;
    if (!LinkBeside(kept, "")) {
        problem_ += std::string("; the reports could not be kept: ") + std::strerror(errno);
        return Publication::Failed;
    }
    problem_ += "; the reports are kept in " + (dir_ == "/" ? "" : dir_) + "/" + kept;
    return Publication::Failed;
}

// The name no longer leads to the file the run started with (removed, or moved away
// as logrotate does): the reports go to the name anew where the rules for a new report
// file allow it, and never into a file that is no longer under the name.
LockedReportFile::Publication LockedReportFile::PublishAnew() {
    struct stat now;
    if (fstatat(dirFd_, base_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return KeepBeside(std::string("cannot be looked at: ") + std::strerror(errno));
        if (!TakeAttributes(st_)) return Publication::Failed;
        // Linked, not renamed: a file that took the name meanwhile is not replaced.
        const std::string procPath = "/proc/self/fd/" + std::to_string(newFd_);
        if (linkat(AT_FDCWD, procPath.c_str(), dirFd_, base_.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
            (errno == EEXIST || linkat(newFd_, "", dirFd_, base_.c_str(), AT_EMPTY_PATH) != 0))
            return KeepBeside(std::string("was removed during the run and cannot be made anew: ") + std::strerror(errno));
        notice_ = "report file " + path_ + " was removed during the run; the reports were written to it anew";
        return Publication::WrittenAnew;
    }
    if (S_ISLNK(now.st_mode)) return KeepBeside("was replaced by a symbolic link during the run");
    if (!S_ISREG(now.st_mode)) return KeepBeside("was replaced during the run by something that is not a regular file");
    // Opened only to look at and lock it: a read never has side effects on a regular file.
    const int other = openat(dirFd_, base_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (other < 0) return KeepBeside(std::string("was replaced during the run by a file that cannot be opened: ") + std::strerror(errno));
    struct stat otherSt;
    Publication result = Publication::Failed;
    std::string unusable;
    if (fstat(other, &otherSt) != 0 || otherSt.st_dev != now.st_dev || otherSt.st_ino != now.st_ino) {
        result = KeepBeside("kept changing during the run");
    } else if (!(unusable = UnusableEntry(otherSt)).empty()) {
        result = KeepBeside("was replaced during the run by a file that cannot be used (" + unusable + ")");
    } else if (flock(other, LOCK_EX | LOCK_NB) != 0) {
        result = KeepBeside("was replaced during the run by a file that another run is using");
    } else if (TakeAttributes(otherSt)) {
        std::string name = newName_;
        if (name.empty() && !LinkBeside(name, ".")) {
            RefuseErrno("cannot write report file");
        } else {
            newName_ = name;
            if (renameat(dirFd_, name.c_str(), dirFd_, base_.c_str()) != 0) {
                RefuseErrno("cannot write report file");
            } else {
                newName_.clear();
                notice_ = "report file " + path_ + " was moved or replaced during the run; the reports were written to it anew";
                result = Publication::WrittenAnew;
            }
        }
    }
    close(other);
    return result;
}

LockedReportFile::Publication LockedReportFile::Publish() {
    // Without a whole report there is nothing to put in the old one's place.
    if (!anyComplete_) return Publication::Untouched;
    if (writesInPlace_) {
        struct stat now;
        if (fstatat(dirFd_, base_.c_str(), &now, 0) != 0 || !IsFile(now)) {
            problem_ = "report file " + path_ + " was removed, renamed or replaced during the run; the reports were not written";
            return Publication::Failed;
        }
        return CopyIntoLockedFile();
    }
    // The reports reach the disk before the name does, so that a power cut leaves
    // either the old file or the new one, whole.
    if (fsync(newFd_) != 0) {
        RefuseErrno("cannot write report file");
        return Publication::Failed;
    }
    struct stat now;
    Publication result = Publication::Published;
    if (fstatat(dirFd_, base_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !IsFile(now)) {
        result = PublishAnew();
        if (result != Publication::WrittenAnew) return result;
    } else {
        if (!TakeAttributes(st_)) return Publication::Failed;
        std::string name = newName_;
        if (name.empty() && !LinkBeside(name, ".")) {
            RefuseErrno("cannot write report file");
            return Publication::Failed;
        }
        newName_ = name;
        if (renameat(dirFd_, name.c_str(), dirFd_, base_.c_str()) != 0) {
            RefuseErrno("cannot write report file");
            return Publication::Failed;
        }
        newName_.clear();
    }
    const int dirFd = openat(dirFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return result;
}

}  // namespace quillory
