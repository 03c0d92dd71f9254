#include "scan/tree_walk.h"

#include <dirent.h>
#include <malloc.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <sched.h>
#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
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

// Threads for the walk from the environment (the benchmark's switch), over the
// setting; -1 when not given.
std::atomic<int> gThreadsOverride{-1};

// The thread count asked for: the override, else the setting (0 and below: the default).
int WantedThreads(int32_t setting) {
    const int override = gThreadsOverride.load();
    return override >= 0 ? override : setting;
}

constexpr unsigned kThreadsPerCore = 4;
constexpr unsigned kMaxDefaultThreads = 64;
// From this many cores the default has helpers read ahead from the start.
constexpr unsigned kCoresForHelpersAtOnce = 4;

unsigned CoresAvailable() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

struct DirectoryStream;

// One pause of a spin-wait loop.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

using HelpersLock = std::unique_lock<std::mutex>;

// The helpers' lock is held for a few bookkeeping steps at a time by more threads
// than there are cores: spinning briefly before sleeping spares most of the context
// switches that sleeping at once would cost.
void Relock(HelpersLock& lock) {
    for (int i = 0; i < 200; ++i) {
        if (lock.try_lock()) return;
        CpuRelax();
    }
    lock.lock();
}

HelpersLock LockSpinning(std::mutex& mutex) {
    HelpersLock lock(mutex, std::defer_lock);
    Relock(lock);
    return lock;
}

// A run of one directory's entries, as far as one read of the directory goes, with
// their facts and its subdirectories opened when a helper read it.
struct Chunk {
    enum State : uint8_t { kQueued, kRunning, kDone };
    DirectoryStream* Stream = nullptr;
    std::vector<uint32_t> Key;  // the run's place in the order the walk takes things
    uint32_t Run = 0;           // its number in the directory
    State Status = kQueued;     // guarded by the helpers' mutex
    int Error = 0;
    bool End = false;           // no entries follow this run
    bool HasFacts = false;
    bool ReadFacts = true;
    size_t Bytes = 0;           // counted in the memory held ahead of the walk
    unsigned Needs = 0;
    DirectoryListing Listing;
    std::vector<EntryFacts> Facts;
    std::vector<int> FactsError;
    // Subdirectories opened and being read ahead, by entry index.
    std::map<size_t, std::unique_ptr<DirectoryStream>> Children;
};

// A directory being read, by the walk or ahead of it. Its runs are read in order
// (the descriptor's offset is shared): the next run is queued only once the one
// before has been read, and at most Window of them wait for the walk.
struct DirectoryStream {
    int Fd = -1;
    uint32_t Depth = 0;
    unsigned Needs = 0;
    bool ReadFacts = true;  // of every entry, ahead of the walk
    bool Ahead = false;     // read by the helpers; else by the walk itself
    struct stat Stat {};
    // The walk takes directories depth first: a stream's place in that order is its
    // parent's run and its index there, under the parent's place.
    std::vector<uint32_t> Key;
    // Guarded by the helpers' mutex.
    size_t Window = 1;
    uint32_t NextRun = 0;
    bool Reading = false;  // the last run in Chunks is queued or being read
    bool Ended = false;    // the last run has been read, or reading failed
    std::deque<std::shared_ptr<Chunk>> Chunks;
};

// Runs read ahead and not yet taken, over all directories: what the read-ahead may
// hold in memory at once.
constexpr size_t kChunksPerHelper = 6;
// Memory the runs read ahead may hold at once, whatever their number: directories of
// hundreds of entries each would otherwise keep megabytes ahead of the walk.
constexpr size_t kReadAheadBytes = size_t(2) << 20;
// Pauses before sleeping: the walk, about 20 microseconds (reading a small directory
// and its entries' facts); an idle helper, about 50.
constexpr int kWalkSpins = 400;
constexpr int kIdleSpins = 1000;

// Reads one run of the stream's directory; the caller marks it read.
void ReadRun(Chunk& chunk) {
    chunk.Error = ReadDirectoryChunk(chunk.Stream->Fd, chunk.Listing, chunk.End);
}

// Reads the facts of a run's entries ("." and ".." have none).
void ReadRunFacts(Chunk& chunk, int fd) {
    if (chunk.Error != 0 || !chunk.ReadFacts) return;
    const size_t count = chunk.Listing.Entries.size();
    chunk.Facts.resize(count);
    chunk.FactsError.assign(count, ENOENT);
    for (size_t i = 0; i < count; ++i) {
        std::string_view name = chunk.Listing.NameOf(chunk.Listing.Entries[i]);
        if (IsDots(name)) continue;
        chunk.FactsError[i] = ReadEntryFacts(fd, name.data(), chunk.Needs, chunk.Facts[i]);
    }
    chunk.HasFacts = true;
}

size_t HeldBytes(const Chunk& chunk) {
    const DirectoryListing& listing = chunk.Listing;
    return listing.Entries.capacity() * sizeof(RawEntry) + listing.Names.capacity() +
           chunk.Facts.capacity() * sizeof(EntryFacts) + chunk.FactsError.capacity() * sizeof(int);
}

// What the helpers need to know of the walk to open subdirectories ahead of it.
struct ReadAheadRules {
    bool Subdirectories = false;  // the client walks them
    size_t MaxOpen = 0;           // descriptors read-ahead may hold
    std::function<bool(const struct stat&, dev_t parentDevice)> MayEnter;
};

// The threads that read directories, their entries' facts and their subdirectories
// ahead of the walk, earliest in the walk's order first; the walk still takes every
// entry in the order of a walk on one thread, and waits for a run it needs that no
// helper has finished.
class Helpers {
public:
    Helpers(unsigned count, ReadAheadRules rules) : rules_(std::move(rules)), maxChunks_(kChunksPerHelper * count) {
        threads_.reserve(count);
        for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Loop(); });
    }
    ~Helpers() {
        {
            HelpersLock lock = LockSpinning(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // Descriptors held by streams opened ahead and not yet entered or dropped.
    size_t OpenAhead() const { return openAhead_.load(std::memory_order_relaxed); }
    void ReleaseAhead() { openAhead_.fetch_sub(1, std::memory_order_relaxed); }
    // A stream the walk opened ahead itself.
    void CountAhead() { openAhead_.fetch_add(1, std::memory_order_relaxed); }
    // Whether the runs read ahead hold room for more directories to be opened ahead.
    bool RoomAhead() const {
        return openAhead_.load(std::memory_order_relaxed) < rules_.MaxOpen &&
               bytesAhead_.load(std::memory_order_relaxed) < kReadAheadBytes;
    }

    // Starts reading a stream opened by the walk (or, once, read by it so far).
    void Start(DirectoryStream& stream) {
        HelpersLock lock = LockSpinning(mutex_);
        stream.Ahead = true;
        ChainLocked(stream, true);
    }

    void SetWindow(DirectoryStream& stream, size_t window) {
        HelpersLock lock = LockSpinning(mutex_);
        stream.Window = window;
        if (window > 0) ChainLocked(stream, false);
    }

    // The stream's next run, in order; null after the last.
    std::shared_ptr<Chunk> Take(DirectoryStream& stream) {
        HelpersLock lock = LockSpinning(mutex_);
        for (;;) {
            if (stream.Chunks.empty()) {
                if (stream.Ended) return nullptr;
                ChainLocked(stream, true);
                if (stream.Chunks.empty()) return nullptr;
                continue;
            }
            // A run not yet started is left to the helpers: the walk waiting gives its
            // core to them, while reading it here would also leave its entries' facts
            // and its subdirectories to the walk, which then falls further behind.
            std::shared_ptr<Chunk> chunk = stream.Chunks.front();
            if (chunk->Status == Chunk::kDone) {
                stream.Chunks.pop_front();
                --chunksAhead_;
                bytesAhead_.fetch_sub(chunk->Bytes, std::memory_order_relaxed);
                chunk->Bytes = 0;
                ChainLocked(stream, false);
                return chunk;
            }
            WaitForHelpers(lock);
        }
    }

    // Waits until no helper works on the stream, and drops what was read or queued
    // for it and below it, so that its descriptor may be closed. With drain, the
    // rest of the directory is read instead (its descriptor is about to be given
    // back while the walk still needs its entries).
    void Settle(DirectoryStream& stream, bool drain) {
        std::deque<std::shared_ptr<Chunk>> dropped;
        {
            HelpersLock lock = LockSpinning(mutex_);
            stream.Window = 0;
            for (;;) {
                bool running = false;
                for (auto& chunk : stream.Chunks) {
                    if (chunk->Status == Chunk::kQueued) {
                        queue_.erase(chunk->Key);
                        queued_.store(queue_.size(), std::memory_order_relaxed);
                        chunk->Status = drain ? Chunk::kRunning : Chunk::kDone;
                        if (drain) {
                            ReadHere(lock, stream, *chunk);
                            running = true;
                            break;
                        }
                        stream.Reading = false;
                        stream.Ended = true;
                    }
                    running = running || chunk->Status == Chunk::kRunning;
                }
                if (!running) break;
                WaitForHelpers(lock);
            }
            if (drain) {
                while (!stream.Ended) {
                    auto chunk = NewChunkLocked(stream);
                    stream.Chunks.push_back(chunk);
                    chunk->Status = Chunk::kRunning;
                    ReadHere(lock, stream, *chunk);
                }
                stream.Fd = -1;
                return;
            }
            chunksAhead_ -= stream.Chunks.size();
            for (auto& chunk : stream.Chunks) bytesAhead_.fetch_sub(std::exchange(chunk->Bytes, 0), std::memory_order_relaxed);
            dropped.swap(stream.Chunks);
            stream.Ended = true;
        }
        for (auto& chunk : dropped) DropChildren(*chunk);
    }

    // Settles and closes the subdirectories a run opened that the walk did not
    // enter, those below index (all with SIZE_MAX).
    void DropChildren(Chunk& chunk, size_t below = SIZE_MAX) {
        for (auto it = chunk.Children.begin(); it != chunk.Children.end() && it->first < below;) {
            Settle(*it->second, false);
            close(it->second->Fd);
            ReleaseAhead();
            it = chunk.Children.erase(it);
        }
    }

private:
    std::shared_ptr<Chunk> NewChunkLocked(DirectoryStream& stream) {
        auto chunk = std::make_shared<Chunk>();
        chunk->Stream = &stream;
        chunk->Run = stream.NextRun++;
        chunk->Key = stream.Key;
        chunk->Key.push_back(chunk->Run);
        chunk->Needs = stream.Needs;
        chunk->ReadFacts = stream.ReadFacts;
        stream.Reading = true;
        ++chunksAhead_;
        return chunk;
    }

    // Queues the stream's next run when its window and the overall bound allow;
    // a new stream's first run always.
    void ChainLocked(DirectoryStream& stream, bool first) {
        if (stream.Reading || stream.Ended || stream.Fd < 0) return;
        if (!first && (stream.Chunks.size() >= stream.Window || chunksAhead_ >= maxChunks_)) return;
        auto chunk = NewChunkLocked(stream);
        stream.Chunks.push_back(chunk);
        queue_.emplace(chunk->Key, chunk);
        queued_.store(queue_.size(), std::memory_order_relaxed);
        if (!spinning_) wake_.notify_one();
    }

    void FinishReadLocked(DirectoryStream& stream, const Chunk& chunk) {
        stream.Reading = false;
        if (chunk.Error != 0 || chunk.End) stream.Ended = true;
    }

    // Reads a run on the walk's thread, without facts or subdirectories: the walk
    // reads those it needs itself.
    void ReadHere(HelpersLock& lock, DirectoryStream& stream, Chunk& chunk) {
        lock.unlock();
        ReadRun(chunk);
        Relock(lock);
        FinishReadLocked(stream, chunk);
        chunk.Status = Chunk::kDone;
    }

    // Only the walk waits for runs. A helper is mostly moments from finishing the run
    // it waits for, and sleeping costs two context switches, so it watches for a
    // finished run a little first. Helpers wake it only when it sleeps. The caller
    // checks again what it waits for.
    void WaitForHelpers(HelpersLock& lock) {
        const uint64_t seen = finished_.load(std::memory_order_relaxed);
        lock.unlock();
        for (int i = 0; i < kWalkSpins && finished_.load(std::memory_order_relaxed) == seen; ++i) CpuRelax();
        Relock(lock);
        if (finished_.load(std::memory_order_relaxed) != seen) return;
        walkWaiting_ = true;
        done_.wait(lock);
        walkWaiting_ = false;
    }

    // Opens the run's subdirectories while descriptors allow; the walk checks each
    // again (the path it is on) before it enters one.
    void OpenChildren(Chunk& chunk, const DirectoryStream& stream) {
        if (!rules_.Subdirectories || chunk.Error != 0) return;
        for (size_t i = 0; i < chunk.Listing.Entries.size(); ++i) {
            const RawEntry& raw = chunk.Listing.Entries[i];
            std::string_view name = chunk.Listing.NameOf(raw);
            if (raw.Type != DT_DIR || IsDots(name)) continue;
            if (!RoomAhead()) return;
            int fd = OpenDirectoryAt(stream.Fd, name.data());
            if (fd < 0) continue;  // the walk will meet and report it itself
            auto child = std::make_unique<DirectoryStream>();
            if (fstat(fd, &child->Stat) != 0 || !rules_.MayEnter(child->Stat, stream.Stat.st_dev)) {
                close(fd);
                continue;
            }
            openAhead_.fetch_add(1, std::memory_order_relaxed);
            child->Fd = fd;
            child->Depth = stream.Depth + 1;
            child->Needs = stream.Needs;
            child->ReadFacts = stream.ReadFacts;
            child->Ahead = true;
            child->Key = chunk.Key;
            child->Key.push_back(static_cast<uint32_t>(i + 1));
            chunk.Children.emplace(i, std::move(child));
        }
    }

    void Loop() {
        HelpersLock lock = LockSpinning(mutex_);
        for (;;) {
            if (queue_.empty() && !stopping_ && !spinning_) {
                // One idle helper watches for work a little before it sleeps, so that
                // queuing a run mostly needs no wake-up.
                spinning_ = true;
                lock.unlock();
                for (int i = 0; i < kIdleSpins && queued_.load(std::memory_order_relaxed) == 0; ++i) CpuRelax();
                Relock(lock);
                spinning_ = false;
            }
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            auto next = queue_.begin();
            std::shared_ptr<Chunk> chunk = next->second;
            queue_.erase(next);
            queued_.store(queue_.size(), std::memory_order_relaxed);
            // Runs queued while a helper watched woke no one: pass the rest on.
            if (!queue_.empty()) wake_.notify_one();
            chunk->Status = Chunk::kRunning;
            DirectoryStream& stream = *chunk->Stream;
            lock.unlock();
            ReadRun(*chunk);
            OpenChildren(*chunk, stream);
            Relock(lock);
            FinishReadLocked(stream, *chunk);
            // The next run and the subdirectories are read by other helpers while
            // this one reads facts.
            ChainLocked(stream, false);
            for (auto& [index, child] : chunk->Children) ChainLocked(*child, true);
            lock.unlock();
            ReadRunFacts(*chunk, stream.Fd);
            Relock(lock);
            chunk->Bytes = HeldBytes(*chunk);
            bytesAhead_.fetch_add(chunk->Bytes, std::memory_order_relaxed);
            chunk->Status = Chunk::kDone;
            finished_.fetch_add(1, std::memory_order_relaxed);
            if (walkWaiting_) done_.notify_one();
        }
    }

    const ReadAheadRules rules_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    bool walkWaiting_ = false;
    std::atomic<uint64_t> finished_{0};  // runs the helpers finished
    std::atomic<size_t> queued_{0};      // queue_.size(), read without the lock
    bool spinning_ = false;              // a helper watches queued_
    std::map<std::vector<uint32_t>, std::shared_ptr<Chunk>> queue_;
    size_t chunksAhead_ = 0;
    const size_t maxChunks_;
    std::atomic<size_t> openAhead_{0};
    std::atomic<size_t> bytesAhead_{0};  // of the runs finished and not yet taken
    bool stopping_ = false;
    std::vector<std::thread> threads_;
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

// Subdirectories read ahead per level (at least), and descriptors they may hold at once.
constexpr size_t kReadAheadPerLevel = 4;
constexpr size_t kMaxReadAheadOpen = 512;
// Runs of the directory being walked that may be read ahead of it, per helper.
constexpr size_t kWindowPerHelper = 2;

// A walk that starts alone looks at its runs every few of them; helpers join once it
// blocked in about half of the last ones (a voluntary context switch: the disk or
// the network), or once its runs so far are long enough on average that reading
// their entries' facts on other cores saves more than handing them over costs.
constexpr uint64_t kRunsPerLook = 8;
constexpr long kWaitsToJoin = 4;
constexpr size_t kEntriesPerRunToJoin = 32;

// Runs after which helpers join a walk that started alone, whatever its waits (tests).
std::atomic<int64_t> gJoinAfterRuns{-1};

long WaitsSoFar() {
    struct rusage usage;
    return getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_nvcsw : 0;
}

class Walk {
public:
    // helpers: the threads that may read ahead; with alone, they join only once the
    // walk is seen waiting.
    Walk(TreeWalkClient& client, const MountTable& mounts, ReportContext& context, unsigned helpers, bool alone)
        : client_(client), mounts_(mounts), context_(context),
          stayOnFileSystem_(context.Options.General.StayOnFileSystem), budget_(DescriptorBudget()), helperCount_(helpers),
          joinAfterRuns_(gJoinAfterRuns.load()) {
        if (helpers > 0 && !alone) StartHelpers();
    }

    WalkOutcome Start(const std::string& base) {
        waitsSeen_ = WaitsSoFar();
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
        baseDevice_ = st.st_dev;
        auto stream = NewStream(fd, st, 0);
        levels_.push_back({fd, st.st_dev, st.st_ino, {}, stream.get()});
        onPath_.insert({st.st_dev, st.st_ino});
        ++openLevels_;
        if (helpers_) helpers_->Start(*stream);
        if (!WalkLevel(base, *stream)) outcome_.BaseUnreadable = true;
        return outcome_;
    }

private:
    void StartHelpers() {
        ReadAheadRules rules;
        rules.Subdirectories = client_.WalksSubdirectories();
        // Helpers that run out of descriptors leave subdirectories for the walk to
        // open, which then waits for them: half the budget keeps them ahead.
        rules.MaxOpen = std::min(kMaxReadAheadOpen, budget_ / 2);
        rules.MayEnter = [this](const struct stat& st, dev_t parentDevice) { return MayEnter(st, parentDevice); };
        helpers_ = std::make_unique<Helpers>(helperCount_, std::move(rules));
        perLevel_ = std::max<size_t>(kReadAheadPerLevel, 2 * helperCount_);
        window_ = kWindowPerHelper * helperCount_;
    }

    // On a warm cache one thread walks trees of small directories faster than
    // several handing runs to each other; waiting on the disk or the network, and
    // long runs, are what helpers are for. The directory about to be read further is
    // handed to them too when the walk holds none of its runs.
    void MaybeJoinHelpers(DirectoryStream& stream) {
        if (helpers_ || helperCount_ == 0) return;
        ++runsWatched_;
        bool join;
        if (joinAfterRuns_ >= 0) {
            join = runsWatched_ > static_cast<uint64_t>(joinAfterRuns_);
        } else {
            if (runsWatched_ % kRunsPerLook != 0) return;
            const long waits = WaitsSoFar();
            join = waits - waitsSeen_ >= kWaitsToJoin || entriesWatched_ >= runsWatched_ * kEntriesPerRunToJoin;
            waitsSeen_ = waits;
        }
        if (!join) return;
        StartHelpers();
        if (stream.Chunks.empty() && !stream.Ended && stream.Fd >= 0) {
            helpers_->Start(stream);
            helpers_->SetWindow(stream, window_);
        }
    }

    // A run the walk reads itself; numbered and placed in the walk's order when
    // helpers may join, which read ahead by that order.
    std::shared_ptr<Chunk> ReadRunHere(DirectoryStream& stream) {
        auto chunk = std::make_shared<Chunk>();
        chunk->Stream = &stream;
        if (helperCount_ > 0) {
            chunk->Run = stream.NextRun++;
            chunk->Key = stream.Key;
            chunk->Key.push_back(chunk->Run);
        }
        ReadRun(*chunk);
        if (chunk->Error != 0 || chunk->End) stream.Ended = true;
        chunk->Status = Chunk::kDone;
        entriesWatched_ += chunk->Listing.Entries.size();
        return chunk;
    }

    // An open (or, far above the current depth, closed) directory of the current path.
    struct Level {
        int Fd;
        dev_t Device;
        ino_t Inode;
        std::string Name;  // in its parent, to reopen it when ".." leads elsewhere
        DirectoryStream* Stream;
    };

    std::unique_ptr<DirectoryStream> NewStream(int fd, const struct stat& st, uint32_t depth) {
        auto stream = std::make_unique<DirectoryStream>();
        stream->Fd = fd;
        stream->Stat = st;
        stream->Depth = depth;
        stream->Needs = client_.FactsNeeded();
        stream->ReadFacts = client_.FactsOfEveryEntry();
        return stream;
    }

    bool Cancelled() {
        if (context_.Control.Cancel.load(std::memory_order_relaxed) || TerminationSignal() != 0)
            outcome_.Cancelled = true;
        return outcome_.Cancelled;
    }

    void NoteUnreadable(const std::string& path, int error) {
        ++outcome_.UnreadableDirectories;
        if (outcome_.Unreadable.size() < kMaxUnreadableKept) outcome_.Unreadable.push_back({path, error});
    }

    // The stream's next run: from the helpers, or read here without them.
    std::shared_ptr<Chunk> NextRun(DirectoryStream& stream) {
        if (!stream.Ahead) MaybeJoinHelpers(stream);
        if (stream.Ahead) return helpers_->Take(stream);
        if (!stream.Chunks.empty()) {
            std::shared_ptr<Chunk> kept = std::move(stream.Chunks.front());
            stream.Chunks.pop_front();
            return kept;
        }
        if (stream.Ended) return nullptr;
        return ReadRunHere(stream);
    }

    // Opens the next subdirectories of the run that the walk will enter and the
    // helpers did not open, keeping a few ahead of position.
    void ReadAhead(Chunk& run, size_t position, size_t& next) {
        if (!helpers_ || !client_.WalksSubdirectories()) return;
        if (next < position) next = position;
        const int parentFd = levels_.back().Fd;
        if (parentFd < 0) return;
        const DirectoryListing& listing = run.Listing;
        size_t pending = 0;
        for (auto it = run.Children.lower_bound(position); it != run.Children.end(); ++it) ++pending;
        for (; next < listing.Entries.size() && pending < perLevel_ && helpers_->RoomAhead() &&
               openLevels_ + helpers_->OpenAhead() + std::min<size_t>(8, budget_ / 2) < budget_;
             ++next) {
            const RawEntry& raw = listing.Entries[next];
            std::string_view name = listing.NameOf(raw);
            if (raw.Type != DT_DIR || IsDots(name) || run.Children.count(next)) continue;
            int fd = OpenDirectoryAt(parentFd, name.data());
            if (fd < 0) continue;  // the walk will meet and report it itself
            struct stat st;
            if (fstat(fd, &st) != 0 || !MayEnter(st, levels_.back().Device) || onPath_.count({st.st_dev, st.st_ino})) {
                close(fd);
                continue;
            }
            auto stream = NewStream(fd, st, run.Stream->Depth + 1);
            stream->Key = run.Key;
            stream->Key.push_back(static_cast<uint32_t>(next + 1));
            helpers_->CountAhead();
            helpers_->Start(*stream);
            ++pending;
            run.Children.emplace(next, std::move(stream));
        }
    }

    bool MayEnter(const struct stat& st, dev_t parentDevice) const {
        return !LeavesFileSystem(st) && !IsPseudoMount(st, parentDevice);
    }
    bool IsPseudoMount(const struct stat& st, dev_t parentDevice) const {
        if (st.st_dev == parentDevice || baseInPseudo_) return false;
        const MountEntry* mount = mounts_.FindByDevice(st.st_dev);
        return mount && IsPseudoFsType(mount->FsType);
    }
    bool LeavesFileSystem(const struct stat& st) const { return stayOnFileSystem_ && st.st_dev != baseDevice_; }

    // Only what the choice kept out is named: pseudo file systems never count.
    void NoteNotEntered(const struct stat& st, dev_t parentDevice, const std::string& path) {
        if (!LeavesFileSystem(st) || IsPseudoMount(st, parentDevice)) return;
        ++outcome_.MountsNotEntered;
        if (outcome_.FirstMountsNotEntered.size() < kMountsNotEnteredKept)
            outcome_.FirstMountsNotEntered.push_back(path);
    }

    // Walks the deepest level, run by run, and closes its descriptor at the end.
    bool WalkLevel(const std::string& text, DirectoryStream& stream) {
        const uint32_t depth = static_cast<uint32_t>(levels_.size() - 1);
        if (stream.Ahead) helpers_->SetWindow(stream, window_);
        std::shared_ptr<Chunk> run = NextRun(stream);
        if (!run || run->Error) {
            NoteUnreadable(text, run ? run->Error : EIO);
            EndLevel(stream);
            return false;
        }
        client_.OnDirectoryStart(WalkDirectory{levels_.back().Fd, text, depth});
        ScanStatistics& stats = context_.Statistics;
        bool stop = false;
        while (run && !stop) {
            if (run->Error) {
                // Reading failed part-way: what came before stands.
                NoteUnreadable(text, run->Error);
                break;
            }
            const DirectoryListing& listing = run->Listing;
            context_.Control.EntriesSeen.fetch_add(listing.Entries.size(), std::memory_order_relaxed);
            size_t nextCandidate = 0;
            ReadAhead(*run, 0, nextCandidate);
            for (size_t index = 0; index < listing.Entries.size(); ++index) {
                const RawEntry& raw = listing.Entries[index];
                std::string_view name = listing.NameOf(raw);
                if (IsDots(name)) continue;
                if (Cancelled()) {
                    stop = true;
                    break;
                }
                // The directory was moved away while its subdirectory was walked.
                if (levels_.back().Fd < 0) {
                    NoteUnreadable(text, ESTALE);
                    stop = true;
                    break;
                }
                const int fd = levels_.back().Fd;
                ++stats.EntriesSearched;
                unsigned char type = raw.Type;
                if (type == DT_UNKNOWN) type = TypeFromStat(fd, name.data());
                WalkEntry entry{name, type == DT_DIR,
                                type == DT_CHR || type == DT_BLK || type == DT_FIFO || type == DT_SOCK,
                                name.front() == '.'};
                if (run->HasFacts && run->FactsError[index] == 0) {
                    entry.Facts = &run->Facts[index];
                    entry.FactsCover = run->Needs;
                }
                const WalkDirectory dir{fd, text, depth};
                if (!entry.IsDirectory) {
                    client_.OnFile(dir, entry);
                    continue;
                }
                if (!client_.OnDirectory(dir, entry)) {
                    if (helpers_) helpers_->DropChildren(*run, index + 1);
                    continue;
                }
                auto child = run->Children.find(index);
                std::unique_ptr<DirectoryStream> taken;
                if (child != run->Children.end()) {
                    taken = std::move(child->second);
                    run->Children.erase(child);
                    helpers_->ReleaseAhead();
                }
                ReadAhead(*run, index + 1, nextCandidate);
                if (stream.Ahead) helpers_->SetWindow(stream, 0);
                if (taken) {
                    Enter(text, name, taken->Fd, taken->Stat, taken.get(), {});
                } else {
                    std::vector<uint32_t> key = run->Key;
                    key.push_back(static_cast<uint32_t>(index + 1));
                    Descend(text, name, std::move(key));
                }
                if (stream.Ahead) helpers_->SetWindow(stream, window_);
            }
            if (helpers_) helpers_->DropChildren(*run);
            if (!stop) run = NextRun(stream);
        }
        client_.OnDirectoryEnd(WalkDirectory{levels_.back().Fd, text, depth});
        EndLevel(stream);
        return true;
    }

    void EndLevel(DirectoryStream& stream) {
        if (stream.Ahead) helpers_->Settle(stream, false);
        CloseDeepest();
    }

    // key: the directory's place in the walk's order, for the helpers.
    void Descend(const std::string& parentText, std::string_view name, std::vector<uint32_t> key) {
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
            NoteNotEntered(st, parent.Device, JoinPath(parentText, name));
            close(fd);
            return;
        }
        Enter(parentText, name, fd, st, nullptr, std::move(key));
    }

    // Takes ownership of fd, an open subdirectory that may be entered, and of the
    // stream read ahead for it, if any.
    void Enter(const std::string& parentText, std::string_view name, int fd, const struct stat& st,
               DirectoryStream* readAhead, std::vector<uint32_t> key) {
        std::unique_ptr<DirectoryStream> own;
        // A bind mount can show a directory inside itself: never enter it twice.
        if (!onPath_.insert({st.st_dev, st.st_ino}).second) {
            if (readAhead) helpers_->Settle(*readAhead, false);
            close(fd);
            return;
        }
        if (!readAhead) {
            own = NewStream(fd, st, static_cast<uint32_t>(levels_.size()));
            own->Key = std::move(key);
            readAhead = own.get();
            if (helpers_) helpers_->Start(*readAhead);
        }
        if (openLevels_ + (helpers_ ? helpers_->OpenAhead() : 0) >= budget_) GiveBackOneDescriptor();
        levels_.push_back({fd, st.st_dev, st.st_ino, std::string(name), readAhead});
        ++openLevels_;
        WalkLevel(JoinPath(parentText, name), *readAhead);
        onPath_.erase({st.st_dev, st.st_ino});
    }

    // Closes the open descriptor nearest the base, once the rest of its directory
    // has been read. The base and the deepest level stay open; closed levels are
    // always levels 1 to closedEnd_ - 1.
    bool GiveBackOneDescriptor() {
        if (closedEnd_ + 1 >= levels_.size()) return false;
        Level& level = levels_[closedEnd_];
        DirectoryStream& stream = *level.Stream;
        if (stream.Ahead) {
            helpers_->Settle(stream, true);
        } else {
            DrainHere(stream);
            stream.Fd = -1;
        }
        close(level.Fd);
        level.Fd = -1;
        ++closedEnd_;
        --openLevels_;
        return true;
    }

    // A directory the helpers do not read: the walk keeps the rest of it, when it
    // lets go of its descriptor, in runs of its own, taken in order before reading on.
    void DrainHere(DirectoryStream& stream) {
        while (!stream.Ended) stream.Chunks.push_back(ReadRunHere(stream));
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
    const bool stayOnFileSystem_;
    dev_t baseDevice_ = 0;
    std::vector<Level> levels_;
    std::set<std::pair<dev_t, ino_t>> onPath_;
    size_t budget_;
    size_t openLevels_ = 0;
    size_t closedEnd_ = 1;
    const unsigned helperCount_;
    const int64_t joinAfterRuns_;
    uint64_t runsWatched_ = 0;
    long waitsSeen_ = 0;
    uint64_t entriesWatched_ = 0;  // in the runs read so far
    std::unique_ptr<Helpers> helpers_;
    size_t perLevel_ = 0;
    size_t window_ = 0;
    WalkOutcome outcome_;
};

}  // namespace

void SetWalkThreadsOverride(int threads) { gThreadsOverride = threads; }

unsigned WalkThreads(int32_t setting) {
    const int wanted = WantedThreads(setting);
    // Threads that wait for the disk or the network leave their core to others: on a
    // cold cache several per core keep more reads in flight, and on a warm one the
    // extra threads cost little.
    if (wanted <= 0) return std::min(kThreadsPerCore * CoresAvailable(), kMaxDefaultThreads);
    return static_cast<unsigned>(std::min(wanted, 256));
}

bool HelpersJoinWhenWaiting(int32_t setting) {
    if (gJoinAfterRuns.load() >= 0) return true;
    // Helpers handing runs to the walk cost it more than they save on a warm cache
    // while they share two or three cores with it.
    return WantedThreads(setting) <= 0 && CoresAvailable() < kCoresForHelpersAtOnce;
}

void SetHelpersJoinAfterRuns(int64_t runs) { gJoinAfterRuns = runs; }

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
        unsigned helpers;
        bool alone;
        WalkOutcome outcome;
    } call{baseDirectory, client, mounts, context, 0, false, {}};
    // One thread walks alone; more read ahead of the walk, which mostly waits for them.
    const int32_t setting = context.Options.General.WalkThreads;
    const unsigned threads = WalkThreads(setting);
    call.helpers = threads > 1 ? threads : 0;
    call.alone = HelpersJoinWhenWaiting(setting);
    auto run = [](void* arg) -> void* {
        auto* c = static_cast<Call*>(arg);
        c->outcome = Walk(c->client, c->mounts, c->context, c->helpers, c->alone).Start(c->base);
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
#ifdef __GLIBC__
    // What the helpers freed stays with malloc; the report's own work (sorting,
    // recording the scan) comes next and would add to it.
    malloc_trim(0);
#endif
    return call.outcome;
}

}  // namespace quillory
