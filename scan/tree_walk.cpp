#include "scan/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <cstring>
#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "core/report_context.h"
#include "platform/directory_listing.h"
#include "platform/termination.h"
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

std::atomic<bool> gReadAhead{std::thread::hardware_concurrency() > 1};

// One subdirectory read ahead: its listing and the facts of its entries.
struct ReadAheadJob {
    int Fd = -1;          // opened (and checked) by the walk, read by the worker
    struct stat Stat {};
    unsigned Needs = 0;
    uint32_t Depth = 0;   // the walk needs deeper jobs, then earlier siblings, first
    uint64_t Sequence = 0;
    bool Done = false;
    int Error = 0;
    DirectoryListing Listing;
    std::vector<EntryFacts> Facts;
    std::vector<int> FactsError;
};

// The second thread: lists directories and reads their entries' facts while the
// walk is busy elsewhere. The walk still takes every directory in its own order.
class ReadAheadWorker {
public:
    ReadAheadWorker() : thread_([this] { Loop(); }) {}
    ~ReadAheadWorker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void Submit(const std::shared_ptr<ReadAheadJob>& job) {
        {
            std::lock_guard lock(mutex_);
            queue_.emplace(Key{~job->Depth, job->Sequence}, job);
        }
        wake_.notify_all();
    }

    // Waits for the job. A job still queued is taken back: done by the caller when
    // it wants the result, else dropped.
    void Finish(ReadAheadJob& job, bool wanted = true) {
        std::unique_lock lock(mutex_);
        auto queued = queue_.find(Key{~job.Depth, job.Sequence});
        if (queued != queue_.end()) {
            queue_.erase(queued);
            lock.unlock();
            if (wanted) Read(job);
            return;
        }
        done_.wait(lock, [&] { return job.Done; });
    }

    static void Read(ReadAheadJob& job) {
        job.Error = ReadDirectory(job.Fd, job.Listing);
        if (job.Error == 0) {
            job.Facts.resize(job.Listing.Entries.size());
            job.FactsError.resize(job.Listing.Entries.size());
            for (size_t i = 0; i < job.Listing.Entries.size(); ++i) {
                std::string_view name = job.Listing.NameOf(job.Listing.Entries[i]);
                if (name == "." || name == "..") continue;
                job.FactsError[i] = ReadEntryFacts(job.Fd, name.data(), job.Needs, job.Facts[i]);
            }
        }
        job.Done = true;
    }

private:
    using Key = std::pair<uint32_t, uint64_t>;

    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            auto next = queue_.begin();
            std::shared_ptr<ReadAheadJob> job = next->second;
            queue_.erase(next);
            lock.unlock();
            ReadAheadJob local;
            local.Fd = job->Fd;
            local.Needs = job->Needs;
            Read(local);
            lock.lock();
            job->Listing = std::move(local.Listing);
            job->Facts = std::move(local.Facts);
            job->FactsError = std::move(local.FactsError);
            job->Error = local.Error;
            job->Done = true;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::map<Key, std::shared_ptr<ReadAheadJob>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

constexpr size_t kWalkStackSize = size_t(1) << 30;

// Descriptors the walk keeps for itself: its levels and what is read ahead. Deeper
// levels than fit give back the ones nearest the base and reopen them on the way up.
size_t DescriptorBudget() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMaxOpenLevels;
    size_t inUse = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (readdir(fds)) ++inUse;
        closedir(fds);
        inUse -= std::min<size_t>(inUse, 3);  // ".", ".." and the listing's own descriptor
    } else {
        inUse = 16;
    }
    const size_t available = limit.rlim_cur > inUse ? static_cast<size_t>(limit.rlim_cur) - inUse : 0;
    // Room for what the rest of the program opens meanwhile (owner look-ups, the
    // window's files, the report file).
    const size_t reserve = std::min<size_t>(32, available / 4);
    return std::clamp<size_t>(available - reserve, 3, kMaxOpenLevels);
}

// Subdirectories read ahead per level, and descriptors they may hold at once.
constexpr size_t kReadAheadPerLevel = 4;
constexpr size_t kMaxReadAheadOpen = 64;

class Walk {
public:
    Walk(TreeWalkClient& client, const MountTable& mounts, ReportContext& context)
        : client_(client), mounts_(mounts), context_(context), budget_(DescriptorBudget()) {}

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
        if (gReadAhead && client_.WalksSubdirectories()) worker_ = std::make_unique<ReadAheadWorker>();
        levels_.push_back({fd, st.st_dev, st.st_ino, {}});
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
        std::string Name;  // in its parent, to reopen it when ".." leads elsewhere
    };

    bool Cancelled() {
        if (context_.Control.Cancel.load(std::memory_order_relaxed) || TerminationSignal() != 0)
            outcome_.Cancelled = true;
        return outcome_.Cancelled;
    }

    void NoteUnreadable(const std::string& path, int error) {
        ++outcome_.UnreadableDirectories;
        if (outcome_.Unreadable.size() < kMaxUnreadableKept) outcome_.Unreadable.push_back({path, error});
    }

    // Subdirectories of one level read ahead, by their position in its listing.
    struct LevelReadAhead {
        std::map<size_t, std::shared_ptr<ReadAheadJob>> Jobs;
        size_t NextCandidate = 0;
    };

    // Opens the next subdirectories of the listing that the walk will enter and hands
    // them to the worker, keeping a few ahead of position.
    void ReadAhead(const DirectoryListing& listing, size_t position, LevelReadAhead& ahead, uint32_t depth) {
        if (!worker_) return;
        size_t& i = ahead.NextCandidate;
        if (i < position) i = position;
        const int parentFd = levels_.back().Fd;
        size_t pending = 0;
        for (const auto& job : ahead.Jobs) pending += job.first >= position;
        for (; i < listing.Entries.size() && pending < kReadAheadPerLevel && readAheadOpen_ < kMaxReadAheadOpen &&
               openLevels_ + readAheadOpen_ + std::min<size_t>(8, budget_ / 2) < budget_;
             ++i) {
            const RawEntry& raw = listing.Entries[i];
            std::string_view name = listing.NameOf(raw);
            if (raw.Type != DT_DIR || IsDots(name)) continue;
            auto job = std::make_shared<ReadAheadJob>();
            job->Fd = OpenDirectoryAt(parentFd, name.data());
            if (job->Fd < 0) continue;  // the walk will meet and report it itself
            if (fstat(job->Fd, &job->Stat) != 0 || !MayEnter(job->Stat, levels_.back().Device) ||
                onPath_.count({job->Stat.st_dev, job->Stat.st_ino})) {
                close(job->Fd);
                continue;
            }
            job->Needs = client_.FactsNeeded();
            job->Depth = depth + 1;
            job->Sequence = nextSequence_++;
            ++readAheadOpen_;
            ++pending;
            ahead.Jobs.emplace(i, job);
            worker_->Submit(job);
        }
    }

    // Jobs the walk did not take (Esc, a level left early) are finished and closed.
    void DropReadAhead(LevelReadAhead& ahead) {
        for (auto& [index, job] : ahead.Jobs) {
            worker_->Finish(*job, false);
            close(job->Fd);
            --readAheadOpen_;
        }
        ahead.Jobs.clear();
    }

    bool MayEnter(const struct stat& st, dev_t parentDevice) const {
        if (st.st_dev == parentDevice || baseInPseudo_) return true;
        const MountEntry* mount = mounts_.FindByDevice(st.st_dev);
        return !(mount && IsPseudoFsType(mount->FsType));
    }

    // Lists the deepest level (or takes what was read ahead for it) and walks it;
    // closes its descriptor at the end.
    bool WalkLevel(const std::string& text, ReadAheadJob* readAhead = nullptr) {
        const uint32_t depth = static_cast<uint32_t>(levels_.size() - 1);
        DirectoryListing ownListing;
        const DirectoryListing& listing = readAhead ? readAhead->Listing : ownListing;
        int error = readAhead ? readAhead->Error : ReadDirectory(levels_.back().Fd, ownListing);
        if (error) {
            NoteUnreadable(text, error);
            CloseDeepest();
            return false;
        }
        context_.Control.EntriesSeen.fetch_add(listing.Entries.size(), std::memory_order_relaxed);
        client_.OnDirectoryStart(WalkDirectory{levels_.back().Fd, text, depth});
        ScanStatistics& stats = context_.Statistics;
        LevelReadAhead ahead;
        ReadAhead(listing, 0, ahead, depth);
        for (size_t index = 0; index < listing.Entries.size(); ++index) {
            const RawEntry& raw = listing.Entries[index];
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
            if (readAhead && readAhead->FactsError[index] == 0) {
                entry.Facts = &readAhead->Facts[index];
                entry.FactsCover = readAhead->Needs;
            }
            const WalkDirectory dir{fd, text, depth};
            if (!entry.IsDirectory) {
                client_.OnFile(dir, entry);
                continue;
            }
            if (!client_.OnDirectory(dir, entry)) continue;
            auto job = ahead.Jobs.find(index);
            if (job == ahead.Jobs.end()) {
                Descend(text, name);
                continue;
            }
            std::shared_ptr<ReadAheadJob> taken = job->second;
            ahead.Jobs.erase(job);
            ReadAhead(listing, index + 1, ahead, depth);
            worker_->Finish(*taken);
            --readAheadOpen_;
            Enter(text, name, taken->Fd, taken->Stat, taken.get());
        }
        if (worker_) DropReadAhead(ahead);
        client_.OnDirectoryEnd(WalkDirectory{levels_.back().Fd, text, depth});
        CloseDeepest();
        return true;
    }

    void Descend(const std::string& parentText, std::string_view name) {
        const Level& parent = levels_.back();
        int fd = OpenDirectoryAt(parent.Fd, name.data());
        // Other parts of the program may hold more descriptors than foreseen.
        while (fd < 0 && (errno == EMFILE || errno == ENFILE) && GiveBackOneDescriptor())
            fd = OpenDirectoryAt(parent.Fd, name.data());
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0) {
            NoteUnreadable(JoinPath(parentText, name), errno);
            if (fd >= 0) close(fd);
            return;
        }
        if (!MayEnter(st, parent.Device)) {
            close(fd);
            return;
        }
        Enter(parentText, name, fd, st, nullptr);
    }

    // Takes ownership of fd, an open subdirectory that may be entered.
    void Enter(const std::string& parentText, std::string_view name, int fd, const struct stat& st,
               ReadAheadJob* readAhead) {
        // A bind mount can show a directory inside itself: never enter it twice.
        if (!onPath_.insert({st.st_dev, st.st_ino}).second) {
            close(fd);
            return;
        }
        if (openLevels_ + readAheadOpen_ >= budget_) GiveBackOneDescriptor();
        levels_.push_back({fd, st.st_dev, st.st_ino, std::string(name)});
        ++openLevels_;
        WalkLevel(JoinPath(parentText, name), readAhead);
        onPath_.erase({st.st_dev, st.st_ino});
    }

    // Closes the open descriptor nearest the base. The base and the deepest level stay
    // open; closed levels are always levels 1 to closedEnd_ - 1.
    bool GiveBackOneDescriptor() {
        if (closedEnd_ + 1 >= levels_.size()) return false;
        close(levels_[closedEnd_].Fd);
        levels_[closedEnd_].Fd = -1;
        ++closedEnd_;
        --openLevels_;
        return true;
    }

    bool IsLevel(int fd, const Level& level) const {
        struct stat st;
        return fd >= 0 && fstat(fd, &st) == 0 && st.st_dev == level.Device && st.st_ino == level.Inode;
    }

    // Reopens the closed level index by name from the nearest open level above it,
    // checking every directory on the way; -1 when one of them is gone.
    int ReopenByName(size_t index) {
        size_t open = index;
        while (open > 0 && levels_[open].Fd < 0) --open;
        int fd = levels_[open].Fd;
        for (size_t i = open + 1; i <= index && fd >= 0; ++i) {
            int next = OpenDirectoryAt(fd, levels_[i].Name.c_str());
            if (!IsLevel(next, levels_[i]) && next >= 0) {
                close(next);
                next = -1;
            }
            if (i > open + 1) close(fd);
            fd = next;
        }
        return fd;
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
            if (!IsLevel(parent, levels_.back())) {
                // This directory was moved away: its old parent is still where it was.
                if (parent >= 0) close(parent);
                parent = ReopenByName(parentIndex);
            }
            if (parent >= 0) {
                levels_.back().Fd = parent;
                ++openLevels_;
                closedEnd_ = parentIndex;
            }
        }
        close(level.Fd);
        --openLevels_;
    }

    TreeWalkClient& client_;
    const MountTable& mounts_;
    ReportContext& context_;
    bool baseInPseudo_ = false;
    std::vector<Level> levels_;
    std::set<std::pair<dev_t, ino_t>> onPath_;
    size_t budget_;
    size_t openLevels_ = 0;
    size_t closedEnd_ = 1;
    std::unique_ptr<ReadAheadWorker> worker_;
    size_t readAheadOpen_ = 0;
    uint64_t nextSequence_ = 0;
    WalkOutcome outcome_;
};

}  // namespace

void SetWalkReadAhead(bool enabled) { gReadAhead = enabled; }

int FactsOf(const WalkDirectory& dir, const WalkEntry& entry, unsigned needs, EntryFacts& facts) {
    if (entry.Facts && (needs & ~entry.FactsCover) == 0) {
        facts = *entry.Facts;
        return 0;
    }
    return ReadEntryFacts(dir.Fd, entry.Name.data(), needs, facts);
}

std::string JoinPath(const std::string& dir, std::string_view name) {
    std::string path;
    path.reserve(dir.size() + 1 + name.size());
    path = dir;
    if (path.empty() || path.back() != '/') path += '/';
    path.append(name);
    return path;
}

WalkOutcome WalkTree(const std::string& baseDirectory, TreeWalkClient& client, const MountTable& mounts,
                     ReportContext& context) {
    // The walk recurses once per level: it runs on a thread whose stack (reserved,
    // used only as deep as the tree goes) holds hundreds of thousands of levels.
    struct Call {
        const std::string& base;
        TreeWalkClient& client;
        const MountTable& mounts;
        ReportContext& context;
        WalkOutcome outcome;
    } call{baseDirectory, client, mounts, context, {}};
    auto run = [](void* arg) -> void* {
        auto* c = static_cast<Call*>(arg);
        c->outcome = Walk(c->client, c->mounts, c->context).Start(c->base);
        return nullptr;
    };
    pthread_attr_t attributes;
    pthread_t thread;
    bool started = pthread_attr_init(&attributes) == 0 &&
                   pthread_attr_setstacksize(&attributes, kWalkStackSize) == 0 &&
                   pthread_create(&thread, &attributes, run, &call) == 0;
    pthread_attr_destroy(&attributes);
    if (started)
        pthread_join(thread, nullptr);
    else
        run(&call);
    return call.outcome;
}

}  // namespace quillory
