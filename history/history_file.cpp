/*
 * Opens the history file for SQLite only after checking that no other user could have placed or
 * replaced it or the files beside it. HoldHistoryFile examines the path with lstat, then checks
 * the folder and the -wal, -shm and -journal companions, opens the file without following a link,
 * and checks the open descriptor again. SameHistoryFile then lets the caller compare that
 * descriptor with whatever the path names when SQLite opens it again by name.
 */
#include "history/history_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillory {

namespace {

const char* KindOf(mode_t mode) {
    // Links are tested first because callers pass the mode from lstat, which describes the link
    // itself.
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

std::string NotRegular(const std::string& path, mode_t mode) {
    return "History file " + path + " is " + KindOf(mode) + ", not a regular file; it is not used.";
}

bool OnNetworkFolder(int fd) {
    struct statfs info {};
    // A file system that cannot be queried is taken as local.
    if (fstatfs(fd, &info) != 0) return false;
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0x6969:      // NFS
        case 0x517b:      // SMB
        case 0xff534d42:  // CIFS
        case 0xfe534d42:  // SMB2
        case 0x5346414f:  // AFS
        case 0x00c36400:  // Ceph
        case 0x0bd00bd0:  // Lustre
            return true;
        default:
            return false;
    }
}

// A companion planted before the run would be read as part of the database.
std::string CheckCompanions(const std::string& path, uid_t owner) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::string companion = path + suffix;
        struct stat info {};
        // A missing companion is accepted. Because lstat does not follow links, a link in a
        // companion's place counts as not a regular file.
        if (lstat(companion.c_str(), &info) != 0) continue;
        if (!S_ISREG(info.st_mode))
            return "History file " + path + " has a companion " + companion + " that is " + KindOf(info.st_mode) +
                   "; it is not used.";
        if (info.st_uid != owner)
            return "History file " + path + " has a companion " + companion +
                   " owned by another user; it is not used.";
    }
    return {};
}

// The report file's rules: what another user could have put in place or may replace
// is not used. The folder must not let others swap files in it (writable by them
// without the sticky bit), and the file must be the caller's own.
std::string CheckFolder(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    // The folder is everything before the last '/': "h" gives ".", "/h" gives "/", and "/a/b/h"
    // gives "/a/b".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return "The folder " + folder + " of history file " + path + " could not be examined: " + std::strerror(errno);
    // Only the write bit for others is tested, and the sticky bit excuses it, since in such a
    // folder only a file's owner may remove or rename it.
    if ((info.st_mode & S_IWOTH) && !(info.st_mode & S_ISVTX))
        return "History file " + path + " is in " + folder +
               ", a folder every user may change without the sticky bit; it is not used.";
    return {};
}

}  // namespace

HeldHistoryFile HoldHistoryFile(const std::string& path, bool create) {
    HeldHistoryFile held;
    struct stat info {};
    bool exists = lstat(path.c_str(), &info) == 0;
    // errno is read straight after the failed lstat, so any failure other than a missing file
    // stops here.
    if (!exists && errno != ENOENT) {
        held.Error = "History file " + path + " could not be examined: " + std::strerror(errno);
        return held;
    }
    // A device is never opened: opening some has effects.
    if (exists && !S_ISREG(info.st_mode)) {
        held.Error = NotRegular(path, info.st_mode);
        return held;
    }
    if (!exists && !create) {
        held.Error = "History file " + path + " does not exist.";
        return held;
    }
    if (exists && info.st_uid != geteuid()) {
        held.Error = "History file " + path + " is owned by another user; it is not used.";
        return held;
    }
    held.Error = CheckFolder(path);
    if (held.Error.empty()) held.Error = CheckCompanions(path, geteuid());
    if (!held.Error.empty()) return held;

    // O_NOFOLLOW refuses a link put in place after the lstat, and O_NONBLOCK keeps a FIFO from
    // blocking the open. The mode 0600 applies only when O_CREAT makes the file.
    int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT : 0);
    held.Fd = open(path.c_str(), flags, 0600);
    if (held.Fd < 0) {
        // With O_NOFOLLOW, ELOOP means the last part of the path is a symbolic link, so the error
        // reports it as one.
        held.Error = errno == ELOOP ? NotRegular(path, S_IFLNK)
                                    : "History file " + path + " could not be opened: " + std::strerror(errno);
        return held;
    }
    // The path may have changed between lstat and open, so the type and owner are checked again on
    // what was actually opened. On refusal the descriptor is closed, so the caller never receives
    // it.
    if (fstat(held.Fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        held.Error = S_ISREG(info.st_mode) ? "History file " + path + " is owned by another user; it is not used."
                                           : NotRegular(path, info.st_mode);
        close(held.Fd);
        held.Fd = -1;
        return held;
    }
    held.NetworkFolder = OnNetworkFolder(held.Fd);
    return held;
}

bool SameHistoryFile(int fd, const std::string& path) {
    struct stat held {}, named {};
    // Because lstat does not follow links, a link at path never matches. The device and inode
    // together identify one file.
    return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace quillory
