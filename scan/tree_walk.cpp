#include "scan/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/globals.h"
#include "core/scan_progress.h"
#include "core/scan_statistics.h"
#include "platform/directory_listing.h"
#include "platform/volumes.h"

namespace quillory {

namespace {

// One descriptor stays open per level of the tree; deep trees need more than the
// usual soft limit of 1024.
void RaiseDescriptorLimit() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

bool IsDots(std::string_view name) { return name == "." || name == ".."; }

class Walk {
public:
    Walk(TreeWalkClient& client, const MountTable& mounts) : client_(client), mounts_(mounts) {}

    WalkOutcome Start(const std::string& base) {
        RaiseDescriptorLimit();
        // The base directory may itself be given through a symbolic link.
        int fd = OpenDirectoryAt(AT_FDCWD, base.c_str(), true);
        if (fd < 0) {
            outcome_.BaseUnreadable = true;
            return outcome_;
        }
        struct stat st;
        if (fstat(fd, &st) == 0) {
            const MountEntry* mount = mounts_.Find(st.st_dev, base);
            baseInPseudo_ = mount && IsPseudoFsType(mount->FsType);
        }
        if (!WalkDirectoryFd(fd, base, 0, st.st_dev)) outcome_.BaseUnreadable = true;
        return outcome_;
    }

private:
    bool Cancelled() {
        if (Run().EscapePressed.load(std::memory_order_relaxed)) outcome_.Cancelled = true;
        return outcome_.Cancelled;
    }

    // Takes ownership of fd. Returns false when the directory could not be read.
    bool WalkDirectoryFd(int fd, const std::string& text, uint32_t depth, dev_t device) {
        DirectoryListing listing;
        if (ReadDirectory(fd, listing) != 0) {
            close(fd);
            return false;
        }
        Progress().EntriesSeen.fetch_add(listing.Entries.size(), std::memory_order_relaxed);
        WalkDirectory dir{fd, text, depth};
        client_.OnDirectoryStart(dir);
        auto& stats = Statistics();
        for (const RawEntry& raw : listing.Entries) {
            std::string_view name = listing.NameOf(raw);
            if (IsDots(name)) continue;
            if (Cancelled()) break;
            ++stats.EntriesSearched;
            unsigned char type = raw.Type;
            if (type == DT_UNKNOWN) type = TypeFromStat(fd, name);
            WalkEntry entry{name, type == DT_DIR,
                            type == DT_CHR || type == DT_BLK || type == DT_FIFO || type == DT_SOCK,
                            name.front() == '.'};
            if (!entry.IsDirectory) {
                client_.OnFile(dir, entry);
                continue;
            }
            if (client_.OnDirectory(dir, entry)) Descend(fd, text, name, depth + 1, device);
        }
        client_.OnDirectoryEnd(dir);
        close(fd);
        return true;
    }

    void Descend(int parentFd, const std::string& parentText, std::string_view name, uint32_t depth,
                 dev_t parentDevice) {
        int fd = OpenDirectoryAt(parentFd, name.data());
        if (fd < 0) {
            ++outcome_.UnreadableDirectories;
            return;
        }
        struct stat st;
        dev_t device = parentDevice;
        if (fstat(fd, &st) == 0) device = st.st_dev;
        if (device != parentDevice && !baseInPseudo_) {
            const MountEntry* mount = mounts_.FindByDevice(device);
            if (mount && IsPseudoFsType(mount->FsType)) {
                close(fd);
                return;
            }
        }
        if (!WalkDirectoryFd(fd, JoinPath(parentText, name), depth, device)) ++outcome_.UnreadableDirectories;
    }

    static unsigned char TypeFromStat(int dirFd, std::string_view name) {
        struct stat st;
        if (fstatat(dirFd, name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0) return DT_REG;
        if (S_ISDIR(st.st_mode)) return DT_DIR;
        if (S_ISCHR(st.st_mode)) return DT_CHR;
        if (S_ISBLK(st.st_mode)) return DT_BLK;
        if (S_ISFIFO(st.st_mode)) return DT_FIFO;
        if (S_ISSOCK(st.st_mode)) return DT_SOCK;
        if (S_ISLNK(st.st_mode)) return DT_LNK;
        return DT_REG;
    }

    TreeWalkClient& client_;
    const MountTable& mounts_;
    bool baseInPseudo_ = false;
    WalkOutcome outcome_;
};

}  // namespace

std::string JoinPath(const std::string& dir, std::string_view name) {
    std::string path;
    path.reserve(dir.size() + 1 + name.size());
    path = dir;
    if (path.empty() || path.back() != '/') path += '/';
    path.append(name);
    return path;
}

WalkOutcome WalkTree(const std::string& baseDirectory, TreeWalkClient& client, const MountTable& mounts) {
    return Walk(client, mounts).Start(baseDirectory);
}

}  // namespace quillory
