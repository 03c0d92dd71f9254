#include "scan/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <set>
#include <utility>

#include "core/globals.h"
#include "core/scan_progress.h"
#include "core/scan_statistics.h"
#include "platform/directory_listing.h"
#include "platform/volumes.h"

namespace quillory {

namespace {

// Unreadable directories kept with their reasons; the rest are only counted.
constexpr size_t kMaxUnreadableKept = 10000;

bool IsDots(std::string_view name) { return name == "." || name == ".."; }

unsigned char TypeFromStat(int dirFd, const char* name) {
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return DT_REG;
    if (S_ISDIR(st.st_mode)) return DT_DIR;
    if (S_ISCHR(st.st_mode)) return DT_CHR;
    if (S_ISBLK(st.st_mode)) return DT_BLK;
    if (S_ISFIFO(st.st_mode)) return DT_FIFO;
    if (S_ISSOCK(st.st_mode)) return DT_SOCK;
    if (S_ISLNK(st.st_mode)) return DT_LNK;
    return DT_REG;
}

class Walk {
public:
    Walk(TreeWalkClient& client, const MountTable& mounts) : client_(client), mounts_(mounts) {}

    WalkOutcome Start(const std::string& base) {
        // The base directory may itself be given through a symbolic link.
        int fd = OpenDirectoryAt(AT_FDCWD, base.c_str(), true);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0) {
            NoteUnreadable(base, errno);
            if (fd >= 0) close(fd);
            outcome_.BaseUnreadable = true;
            return outcome_;
        }
        const MountEntry* mount = mounts_.Find(st.st_dev, base);
        baseInPseudo_ = mount && IsPseudoFsType(mount->FsType);
        levels_.push_back({fd, st.st_dev, st.st_ino});
        onPath_.insert({st.st_dev, st.st_ino});
        ++openLevels_;
        if (!WalkLevel(base)) outcome_.BaseUnreadable = true;
        return outcome_;
    }

private:
    // An open (or, far above the current depth, closed) directory of the current path.
    struct Level {
        int Fd;
        dev_t Device;
        ino_t Inode;
    };

    bool Cancelled() {
        if (Run().EscapePressed.load(std::memory_order_relaxed)) outcome_.Cancelled = true;
        return outcome_.Cancelled;
    }

    void NoteUnreadable(const std::string& path, int error) {
        ++outcome_.UnreadableDirectories;
        if (outcome_.Unreadable.size() < kMaxUnreadableKept) outcome_.Unreadable.push_back({path, error});
    }

    // Lists the deepest level and walks it; closes its descriptor at the end.
    bool WalkLevel(const std::string& text) {
        const uint32_t depth = static_cast<uint32_t>(levels_.size() - 1);
        DirectoryListing listing;
        if (int error = ReadDirectory(levels_.back().Fd, listing)) {
            NoteUnreadable(text, error);
            CloseDeepest();
            return false;
        }
        Progress().EntriesSeen.fetch_add(listing.Entries.size(), std::memory_order_relaxed);
        client_.OnDirectoryStart(WalkDirectory{levels_.back().Fd, text, depth});
        auto& stats = Statistics();
        for (const RawEntry& raw : listing.Entries) {
            std::string_view name = listing.NameOf(raw);
            if (IsDots(name)) continue;
            if (Cancelled()) break;
            // The directory was moved away while its subdirectory was walked.
            if (levels_.back().Fd < 0) {
                NoteUnreadable(text, ESTALE);
                break;
            }
            const int fd = levels_.back().Fd;
            ++stats.EntriesSearched;
            unsigned char type = raw.Type;
            if (type == DT_UNKNOWN) type = TypeFromStat(fd, name.data());
            WalkEntry entry{name, type == DT_DIR,
                            type == DT_CHR || type == DT_BLK || type == DT_FIFO || type == DT_SOCK,
                            name.front() == '.'};
            const WalkDirectory dir{fd, text, depth};
            if (!entry.IsDirectory) {
                client_.OnFile(dir, entry);
                continue;
            }
            if (client_.OnDirectory(dir, entry)) Descend(text, name);
        }
        client_.OnDirectoryEnd(WalkDirectory{levels_.back().Fd, text, depth});
        CloseDeepest();
        return true;
    }

    void Descend(const std::string& parentText, std::string_view name) {
        const Level& parent = levels_.back();
        int fd = OpenDirectoryAt(parent.Fd, name.data());
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0) {
            NoteUnreadable(JoinPath(parentText, name), errno);
            if (fd >= 0) close(fd);
            return;
        }
        if (st.st_dev != parent.Device && !baseInPseudo_) {
            const MountEntry* mount = mounts_.FindByDevice(st.st_dev);
            if (mount && IsPseudoFsType(mount->FsType)) {
                close(fd);
                return;
            }
        }
        // A bind mount can show a directory inside itself: never enter it twice.
        if (!onPath_.insert({st.st_dev, st.st_ino}).second) {
            close(fd);
            return;
        }
        if (openLevels_ >= kMaxOpenLevels) GiveBackOneDescriptor();
        levels_.push_back({fd, st.st_dev, st.st_ino});
        ++openLevels_;
        WalkLevel(JoinPath(parentText, name));
        onPath_.erase({st.st_dev, st.st_ino});
    }

    // Closes the open descriptor nearest the base. The base and the deepest level stay
    // open; closed levels are always levels 1 to closedEnd_ - 1.
    void GiveBackOneDescriptor() {
        if (closedEnd_ + 1 >= levels_.size()) return;
        close(levels_[closedEnd_].Fd);
        levels_[closedEnd_].Fd = -1;
        ++closedEnd_;
        --openLevels_;
    }

    void CloseDeepest() {
        Level level = levels_.back();
        levels_.pop_back();
        if (level.Fd < 0) return;
        // Reopen a closed parent through "..", which needs no path, before letting go,
        // and make sure it is the same directory.
        const size_t parentIndex = levels_.size() - 1;
        if (!levels_.empty() && levels_.back().Fd < 0) {
            int parent = OpenDirectoryAt(level.Fd, "..");
            struct stat st;
            if (parent >= 0 && fstat(parent, &st) == 0 && st.st_dev == levels_.back().Device &&
                st.st_ino == levels_.back().Inode) {
                levels_.back().Fd = parent;
                ++openLevels_;
                closedEnd_ = parentIndex;
            } else if (parent >= 0) {
                close(parent);
            }
        }
        close(level.Fd);
        --openLevels_;
    }

    TreeWalkClient& client_;
    const MountTable& mounts_;
    bool baseInPseudo_ = false;
    std::vector<Level> levels_;
    std::set<std::pair<dev_t, ino_t>> onPath_;
    size_t openLevels_ = 0;
    size_t closedEnd_ = 1;
    WalkOutcome outcome_;
};

// One descriptor stays open per level up to kMaxOpenLevels; make sure that many fit.
void RaiseDescriptorLimit() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max &&
        limit.rlim_cur < 4 * kMaxOpenLevels) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4 * kMaxOpenLevels);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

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
    RaiseDescriptorLimit();
    return Walk(client, mounts).Start(baseDirectory);
}

}  // namespace quillory
