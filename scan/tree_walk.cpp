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

#include "core/report_context.h"
#include "platform/directory_listing.h"
#include "platform/volumes.h"
#include "scan/read_ahead.h"
#include "scan/subtree_shares.h"
#include "scan/walk_recording.h"

namespace quillory {

namespace {

// Unreadable directories kept with their reasons; the rest are only counted.
constexpr size_t kMaxUnreadableKept = 10000;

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


constexpr unsigned kThreadsPerCore = 4;
constexpr unsigned kMaxDefaultThreads = 64;
// From this many cores the default has helpers read ahead from the start.
constexpr unsigned kCoresForHelpersAtOnce = 4;

unsigned CoresAvailable() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

constexpr size_t kWalkStackSize = size_t(1) << 30;
// Descriptors each walk needs at the least when it shares the tree with workers:
// below that, one walk alone keeps more of its path open.
constexpr size_t kShareBudget = 32;
// Directories this deep or deeper are never shared.
constexpr size_t kMaxShareDepth = 128;
// Shares are given while the directories seen hold at least this many entries on
// average.
constexpr uint64_t kEntriesPerSharedDirectory = 4;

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
// Runs the walk keeps to read into again (a run holds at most one 16 KiB read).
constexpr size_t kSpareRuns = 4;

// A walk that starts alone looks at its runs every few of them; helpers join once it
// blocked in about half of the last ones (a voluntary context switch: the disk or
// the network). Long runs alone are no reason: on a warm cache each hand-over costs
// about half of the facts it saves reading, so helpers on a few cores only add CPU.
constexpr uint64_t kRunsPerLook = 8;
constexpr long kWaitsToJoin = 4;

// Helpers that joined are judged every so many runs the walk takes from them. They
// pay while the time they spent reading those runs exceeds what the walk waited for
// them by more than a hand-over costs (a wake-up or two on a shared core): the reads'
// latency is hidden. Else, as on a warm tree of tiny directories, or a cold one the
// disk reads one after the other, every hand-over costs more than it saves, and they
// leave. Each time they leave, the walk goes on alone twice as long before it looks at
// its waits again, so that on such a tree they take part in a vanishing share of the
// runs.
constexpr uint64_t kRunsPerJudgement = 64;
constexpr uint64_t kHandOverNanos = 50'000;
constexpr uint64_t kFirstRestRuns = 256;

long WaitsSoFar() {
    struct rusage usage;
    return getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_nvcsw : 0;
}

// Whether other threads may walk whole subdirectories for the client while the walk
// goes on (it replays what they found in its own order); helpers may still join it
// and read ahead when it waits.
bool WalkMayShare(const ReportControl& control, const TreeWalkClient& client, unsigned threads) {
    return threads > 1 && control.WalkShares != 0 && client.WalksSubdirectories() && !client.ReadsThroughDirectory();
}

class Walk {
public:
    // helpers: the threads that may read ahead; with alone, they join only once the
    // walk is seen waiting.
    // budget: the descriptors the walk may hold; 0 for what the process has left.
    Walk(TreeWalkClient& client, const MountTable& mounts, ReportContext& context, unsigned helpers, bool alone,
         size_t budget = 0)
        : client_(client), mounts_(mounts), context_(context),
          stayOnFileSystem_(context.Options.General.StayOnFileSystem), budget_(budget ? budget : DescriptorBudget()),
          helperCount_(helpers),
          joinAfterRuns_(context.Control.HelpersJoinAfterRuns), turnRuns_(context.Control.HelpersTakeTurns), alone_(alone) {
        if (helpers > 0 && !alone) {
            StartHelpers();
            handing_ = true;
        }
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
        if (handing_) helpers_->Start(*stream);
        if (shareWorkers_ > 0) {
            shareNeeds_ = client_.FactsNeeded();
            ownPool_ = std::make_unique<SharePool>(shareWorkers_, kWalkStackSize,
                                                   context_.Control.WalkShareBytesAhead,
                                                   [this](Share& share) { WalkShareOnWorker(share); });
            pool_ = ownPool_.get();
        }
        if (!WalkLevel(base, *stream)) outcome_.BaseUnreadable = true;
        ownPool_.reset();
        return outcome_;
    }

    // Before Start: workers walk whole subdirectories the walk gives them; atOnce,
    // from the first subdirectory, else once the walk is seen not to wait. Each walk
    // then keeps an equal part of the descriptors; until then the walk keeps them
    // all, for the helpers that join it when it waits.
    void ShareWith(unsigned workers, bool atOnce) {
        workers = static_cast<unsigned>(std::min<size_t>(workers, budget_ / kShareBudget));
        if (workers < 1) return;
        shareWorkers_ = workers;
        shareBudget_ = budget_ / (workers + 1);
        if (atOnce) WantShares();
    }
    void WantShares() {
        sharesWanted_ = true;
        budget_ = std::min(budget_, shareBudget_);
    }

private:
    void StartHelpers() {
        ReadAheadRules rules;
        rules.Subdirectories = client_.WalksSubdirectories();
        // Helpers that run out of descriptors leave subdirectories for the walk to
        // open, which then waits for them: half the budget keeps them ahead.
        rules.MaxOpen = std::min(kMaxReadAheadOpen, budget_ / 2);
        rules.Spin = helperCount_ + 1 <= CoresAvailable();
        rules.MayEnter = [this](const struct stat& st, dev_t parentDevice) { return MayEnter(st, parentDevice); };
        helpers_ = std::make_unique<Helpers>(helperCount_, std::move(rules));
        perLevel_ = std::max<size_t>(kReadAheadPerLevel, 2 * helperCount_);
        window_ = kWindowPerHelper * helperCount_;
    }

    // On a warm cache one thread walks faster than several handing runs to each
    // other; waiting on the disk or the network is what helpers are for. The directory about to be read further is
    // handed to them too when the walk holds none of its runs.
    void MaybeJoinHelpers(DirectoryStream& stream) {
        if (handing_ || helperCount_ == 0) return;
        ++runsWatched_;
        if (runsWatched_ < restUntil_) return;
        bool join;
        if (joinAfterRuns_ >= 0) {
            join = runsWatched_ > static_cast<uint64_t>(joinAfterRuns_);
        } else {
            if (runsWatched_ % kRunsPerLook != 0) return;
            const long waits = WaitsSoFar();
            join = waits - waitsSeen_ >= kWaitsToJoin;
            waitsSeen_ = waits;
            // A walk seen not to wait is one that workers share: a worker walking a
            // share alone on a slow disk would hold the walk up.
            if (!join && shareWorkers_ > 0 && !sharesWanted_) WantShares();
        }
        if (!join) return;
        if (!helpers_) StartHelpers();
        handing_ = true;
        helpers_->OpenSubdirectories(true);
        runsTaken_ = 0;
        readNanos_ = 0;
        waitedFrom_ = helpers_->WaitedNanos();
        if (stream.Chunks.empty() && !stream.Ended && stream.Fd >= 0) {
            helpers_->Start(stream);
            helpers_->SetWindow(stream, window_);
        }
    }

    // Helpers that joined a walk started alone leave it when their hand-overs do not
    // pay (or, in tests, after their turn). Directories already handed to them stay
    // theirs; new ones the walk reads itself until it blocks again.
    void MaybeLeave(const Chunk& run) {
        if (!alone_ || !handing_) return;
        ++runsTaken_;
        readNanos_ += run.ReadNanos;
        bool leave;
        if (joinAfterRuns_ >= 0) {
            const int64_t turn = turnRuns_;
            leave = turn >= 0 && runsTaken_ >= static_cast<uint64_t>(turn);
        } else {
            if (runsTaken_ < kRunsPerJudgement) return;
            const uint64_t waited = helpers_->WaitedNanos() - waitedFrom_;
            leave = readNanos_ < waited + runsTaken_ * kHandOverNanos;
            runsTaken_ = 0;
            readNanos_ = 0;
            waitedFrom_ = helpers_->WaitedNanos();
        }
        if (!leave) return;
        handing_ = false;
        helpers_->OpenSubdirectories(false);
        if (joinAfterRuns_ >= 0) {
            restUntil_ = runsWatched_ + static_cast<uint64_t>(turnRuns_);
        } else {
            rest_ = rest_ == 0 ? kFirstRestRuns : 2 * rest_;
            restUntil_ = runsWatched_ + rest_;
        }
        waitsSeen_ = WaitsSoFar();
    }

    // A run the walk reads itself; numbered and placed in the walk's order when
    // helpers may join, which read ahead by that order.
    std::shared_ptr<Chunk> ReadRunHere(DirectoryStream& stream) {
        std::shared_ptr<Chunk> chunk;
        if (spareRuns_.empty()) {
            chunk = std::make_shared<Chunk>();
        } else {
            chunk = std::move(spareRuns_.back());
            spareRuns_.pop_back();
            chunk->Clear();
        }
        chunk->Stream = &stream;
        if (helperCount_ > 0) {
            chunk->Run = stream.NextRun++;
            chunk->Key = stream.Key;
            chunk->Key.push_back(chunk->Run);
        }
        ReadRun(*chunk);
        if (chunk->Error != 0 || chunk->End) stream.Ended = true;
        chunk->Status = Chunk::kDone;
        return chunk;
    }

    // A run the walk is done with. Until helpers join, nobody else holds the runs the
    // walk read, and a few are kept to be read into again: their buffers are then
    // not allocated anew for every directory.
    void LetGo(std::shared_ptr<Chunk>& run) {
        if (!helpers_ && run && run.use_count() == 1 && spareRuns_.size() < kSpareRuns)
            spareRuns_.push_back(std::move(run));
        run.reset();
    }

    // An open (or, far above the current depth, closed) directory of the current path.
    struct Level {
        int Fd;
        dev_t Device;
        ino_t Inode;
        std::string Name;  // in its parent, to reopen it when ".." leads elsewhere
        DirectoryStream* Stream;
        // While a subdirectory of it is walked: its text, the run that holds that
        // subdirectory and its index there, whence later ones may be shared.
        const std::string* Text = nullptr;
        Chunk* Run = nullptr;
        size_t Position = 0;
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
        if (context_.Control.StopRequested() || (out_ && pool_->Stopping())) outcome_.Cancelled = true;
        return outcome_.Cancelled;
    }

    void NoteUnreadable(const std::string& path, int error) {
        if (out_) {
            RecordPath(*out_, WalkEvent::kUnreadable, path, error);
            return;
        }
        ++outcome_.UnreadableDirectories;
        if (outcome_.Unreadable.size() < kMaxUnreadableKept) outcome_.Unreadable.push_back({path, error});
    }

    // The stream's next run: from the helpers, or read here without them.
    std::shared_ptr<Chunk> NextRun(DirectoryStream& stream) {
        if (!stream.Ahead) MaybeJoinHelpers(stream);
        if (stream.Ahead) {
            std::shared_ptr<Chunk> run = helpers_->Take(stream);
            if (run) MaybeLeave(*run);
            return run;
        }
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
        if (!handing_ || !client_.WalksSubdirectories()) return;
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
            if (fstat(fd, &st) != 0 || !MayEnter(st, levels_.back().Device) || OnPath(st)) {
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

    // A worker waits: it gets the later half of the subdirectories not reached nor
    // shared yet on the shallowest level that has any: most likely the most work in
    // one piece, and the latest the walk needs, so that it seldom waits for it. (The
    // nearer half had the walk catch up with the worker and wait: on the 330,000
    // tree that cost more than walking alone.)
    void OfferShare() {
        // A share carries the identities of its path: deep down, it would cost as
        // much as the work it hands over.
        const size_t end = std::min(levels_.size(), kMaxShareDepth - std::min(kMaxShareDepth, prefix_.size()));
        for (size_t l = shareFloor_; l < end; ++l) {
            const Level& level = levels_[l];
            if (!level.Run || level.Fd < 0) {
                if (l == shareFloor_) ++shareFloor_;
                continue;
            }
            Chunk& run = *level.Run;
            const DirectoryListing& listing = run.Listing;
            std::vector<size_t> candidates;
            const size_t until = run.Shares.empty() ? listing.Entries.size() : run.Shares.front().First;
            for (size_t i = level.Position + 1; i < until; ++i) {
                const RawEntry& raw = listing.Entries[i];
                if (raw.Type == DT_DIR && !IsDots(listing.NameOf(raw))) candidates.push_back(i);
            }
            if (candidates.empty()) {
                // It never has any again while a level below it is walked.
                if (l == shareFloor_) ++shareFloor_;
                continue;
            }
            Share share;
            share.ParentFd = fcntl(level.Fd, F_DUPFD_CLOEXEC, 0);
            if (share.ParentFd < 0) return;
            share.ParentDevice = level.Device;
            share.ParentInode = level.Inode;
            share.ParentText = *level.Text;
            share.Path = prefix_;
            for (size_t up = 0; up <= l; ++up) share.Path.emplace_back(levels_[up].Device, levels_[up].Inode);
            candidates.erase(candidates.begin(), candidates.begin() + candidates.size() / 2);
            const size_t count = candidates.size();
            for (size_t c = 0; c < count; ++c)
                share.Names.emplace_back(listing.NameOf(listing.Entries[candidates[c]]));
            Recording* out = pool_->Post(share);
            if (!out) {
                close(share.ParentFd);
                return;
            }
            run.Shares.insert(run.Shares.begin(), {candidates[0], candidates[count - 1], out});
            return;
        }
    }

    // Two threads walking directories of one or two entries each cost far more
    // than one: the kernel's own work per directory grows by a quarter or more.
    bool SharesPay() const {
        return context_.Statistics.EntriesSearched >= kEntriesPerSharedDirectory * directoriesSeen_;
    }

    // The recording that walks the subdirectory at index, if it was shared.
    static Recording* SharedAt(const Chunk& run, size_t index) {
        if (run.Shares.empty() || run.Listing.Entries[index].Type != DT_DIR) return nullptr;
        auto after = std::upper_bound(run.Shares.begin(), run.Shares.end(), index,
                                      [](size_t i, const Chunk::Shared& shared) { return i < shared.First; });
        if (after == run.Shares.begin()) return nullptr;
        const Chunk::Shared& shared = *std::prev(after);
        return index <= shared.Last ? shared.Out : nullptr;
    }

    // The walk of the subdirectory name, as a worker recorded it: every call the
    // client would have had from walking it here, in the same order. False when the
    // walk stopped meanwhile.
    bool Replay(Recording& recording, const std::string& parentText, std::string_view name, uint32_t depth) {
        struct Directory {
            std::string Text;
            uint32_t Depth;
            bool Started;
        };
        struct Source {
            Recording* In;
            size_t Base;  // its part ends with the child end that closes open[Base - 1]
        };
        std::vector<Directory> open{{JoinPath(parentText, name), depth, false}};
        std::vector<Source> sources{{&recording, 1}};
        pool_->SetHead(&recording);
        ScanStatistics& stats = context_.Statistics;
        RecordedEvent event;
        auto stopHere = [&] {
            outcome_.Cancelled = true;
            for (auto it = open.rbegin(); it != open.rend(); ++it)
                if (it->Started) client_.OnDirectoryEnd(WalkDirectory{-1, it->Text, it->Depth});
            pool_->SetHead(nullptr);
            return false;
        };
        for (;;) {
            if (!NextRecordedEvent(*sources.back().In, shareNeeds_, event)) return stopHere();
            Directory& here = open.back();
            switch (event.Event) {
                case WalkEvent::kStart:
                    ++directoriesSeen_;
                    here.Started = true;
                    client_.OnDirectoryStart(WalkDirectory{-1, here.Text, here.Depth});
                    break;
                case WalkEvent::kEnd:
                    here.Started = false;
                    client_.OnDirectoryEnd(WalkDirectory{-1, here.Text, here.Depth});
                    break;
                case WalkEvent::kFile:
                case WalkEvent::kDirectory: {
                    if (Cancelled()) return stopHere();
                    ++stats.EntriesSearched;
                    const WalkDirectory dir{-1, here.Text, here.Depth};
                    if (event.Event == WalkEvent::kFile) {
                        client_.OnFile(dir, event.Entry);
                        break;
                    }
                    // A client that walks subdirectories walks every one, as the
                    // worker assumed.
                    client_.OnDirectory(dir, event.Entry);
                    open.push_back({JoinPath(here.Text, event.Entry.Name), here.Depth + 1, false});
                    break;
                }
                case WalkEvent::kChildEnd:
                    open.pop_back();
                    while (!sources.empty() && open.size() < sources.back().Base) {
                        if (sources.back().In->SegmentRead()) pool_->Done(sources.back().In);
                        sources.pop_back();
                    }
                    if (sources.empty()) {
                        pool_->SetHead(nullptr);
                        return true;
                    }
                    pool_->SetHead(sources.back().In);
                    break;
                case WalkEvent::kUnreadable:
                    NoteUnreadable(std::string(event.Path), event.Error);
                    break;
                case WalkEvent::kNotEntered:
                    NoteNotEntered(std::string(event.Path));
                    break;
                case WalkEvent::kShared:
                    sources.push_back({event.Share, open.size()});
                    pool_->SetHead(event.Share);
                    break;
                case WalkEvent::kFolded:
                    stats.EntriesSearched += event.Folded.Count;
                    client_.OnFolded(WalkDirectory{-1, here.Text, here.Depth}, event.Folded);
                    break;
            }
        }
    }

    // On a worker: the share's subdirectories, walked one after the other below the
    // parent's descriptor, into the share's recording.
    void WalkShare(Share& share) {
        prefix_.assign(share.Path.begin(), share.Path.end() - 1);
        for (const auto& identity : share.Path) onPath_.insert(identity);
        levels_.push_back({share.ParentFd, share.ParentDevice, share.ParentInode, {}, nullptr});
        ++openLevels_;
        for (const std::string& name : share.Names) {
            if (Cancelled()) break;
            Descend(share.ParentText, name, {});
            RecordMark(*out_, WalkEvent::kChildEnd);
            out_->PublishIfWanted();
        }
        if (levels_.back().Fd >= 0) close(levels_.back().Fd);
        levels_.clear();
    }

    void WalkShareOnWorker(Share& share) {
        ScanStatistics statistics;
        ReportContext context{context_.Options, context_.Run, statistics, context_.Control};
        Recorder recorder(*share.Out, shareNeeds_, client_);
        Walk walk(recorder, mounts_, context, 0, true, shareBudget_);
        walk.pool_ = pool_;
        walk.out_ = share.Out.get();
        walk.baseDevice_ = baseDevice_;
        walk.baseInPseudo_ = baseInPseudo_;
        walk.WalkShare(share);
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
        if (out_) {
            RecordPath(*out_, WalkEvent::kNotEntered, path, 0);
            return;
        }
        NoteNotEntered(path);
    }
    void NoteNotEntered(const std::string& path) {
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
        ++directoriesSeen_;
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
                if (pool_) {
                    Level& here = levels_.back();
                    here.Text = &text;
                    if (here.Run != run.get()) shareFloor_ = std::min(shareFloor_, levels_.size() - 1);
                    here.Run = run.get();
                    here.Position = index;
                    if (sharesWanted_ && !handing_ && pool_->Hungry() && SharesPay()) OfferShare();
                    if (Recording* shared = SharedAt(*run, index)) {
                        // Its events, child end included, are the share's.
                        if (out_) {
                            RecordShared(*out_, shared);
                        } else if (!Replay(*shared, text, name, depth + 1)) {
                            stop = true;
                            break;
                        }
                        continue;
                    }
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
                    // The walk's order, for helpers that may join.
                    std::vector<uint32_t> key;
                    if (helperCount_ > 0) {
                        key = run->Key;
                        key.push_back(static_cast<uint32_t>(index + 1));
                    }
                    Descend(text, name, std::move(key));
                }
                if (out_) {
                    RecordMark(*out_, WalkEvent::kChildEnd);
                    out_->PublishIfWanted();
                }
                if (stream.Ahead) helpers_->SetWindow(stream, window_);
            }
            if (helpers_) helpers_->DropChildren(*run);
            if (stop) break;
            levels_.back().Run = nullptr;  // a run read into again is a new one
            LetGo(run);
            run = NextRun(stream);
        }
        LetGo(run);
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
            if (handing_) helpers_->Start(*readAhead);
        }
        if (openLevels_ + (helpers_ ? helpers_->OpenAhead() : 0) >= budget_) GiveBackOneDescriptor();
        levels_.push_back({fd, st.st_dev, st.st_ino, std::string(name), readAhead});
        ++openLevels_;
        WalkLevel(JoinPath(parentText, name), *readAhead);
        onPath_.erase({st.st_dev, st.st_ino});
    }

    // Whether the directory is one of those being walked, from the base down.
    bool OnPath(const struct stat& st) const { return onPath_.count({st.st_dev, st.st_ino}) != 0; }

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
        Level level = std::move(levels_.back());
        levels_.pop_back();
        shareFloor_ = std::min(shareFloor_, levels_.size());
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
    // The identities of the levels. A path may be hundreds of thousands deep: a look
    // along the levels themselves would cost the square of the depth.
    std::set<std::pair<dev_t, ino_t>> onPath_;
    size_t budget_;
    size_t openLevels_ = 0;
    size_t closedEnd_ = 1;
    const unsigned helperCount_;
    const int64_t joinAfterRuns_;
    const int64_t turnRuns_;
    const bool alone_;          // the walk started alone: helpers join and leave
    uint64_t runsWatched_ = 0;  // read by the walk alone
    long waitsSeen_ = 0;
    std::unique_ptr<Helpers> helpers_;
    bool handing_ = false;      // new directories go to the helpers
    // Since the helpers joined or were last judged: runs taken from them, the time
    // helpers took to read those, and the walk's waits before.
    uint64_t runsTaken_ = 0;
    uint64_t readNanos_ = 0;
    uint64_t waitedFrom_ = 0;
    uint64_t rest_ = 0;         // runs alone after the last leave
    uint64_t restUntil_ = 0;
    size_t perLevel_ = 0;
    size_t window_ = 0;
    std::vector<std::shared_ptr<Chunk>> spareRuns_;
    WalkOutcome outcome_;
    // Sharing subdirectories with workers (subtree_shares.h): the pool, the main
    // walk's own; on a worker, the recording it writes and the identities of the
    // directories above its share's parent.
    unsigned shareWorkers_ = 0;
    size_t shareBudget_ = 0;
    uint64_t directoriesSeen_ = 0;  // walked here or replayed
    bool sharesWanted_ = false;
    // The levels above it have no subdirectory left to share: on a path hundreds of
    // thousands deep, offering a share must not look at every level.
    size_t shareFloor_ = 0;
    unsigned shareNeeds_ = 0;
    std::unique_ptr<SharePool> ownPool_;
    SharePool* pool_ = nullptr;
    Recording* out_ = nullptr;
    std::vector<std::pair<dev_t, ino_t>> prefix_;
};

}  // namespace

unsigned WalkThreads(const ReportControl& control, int32_t setting) {
    // The thread count asked for: the override, else the setting (0 and below: the default).
    const int wanted = control.WalkThreadsOverride >= 0 ? control.WalkThreadsOverride : setting;
    // Threads that wait for the disk or the network leave their core to others: on a
    // cold cache several per core keep more reads in flight, and on a warm one the
    // extra threads cost little.
    if (wanted <= 0) return std::min(kThreadsPerCore * CoresAvailable(), kMaxDefaultThreads);
    return static_cast<unsigned>(std::min(wanted, 256));
}

bool HelpersJoinWhenWaiting(const ReportControl& control) {
    if (control.HelpersJoinAfterRuns >= 0) return true;
    // Helpers handing runs to the walk cost it more than they save on a warm cache
    // while they share two or three cores with it, whatever their number.
    return CoresAvailable() < kCoresForHelpersAtOnce;
}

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
        unsigned shareWorkers;
        WalkOutcome outcome;
    } call{baseDirectory, client, mounts, context, 0, false, 0, {}};
    // One thread walks alone; more read ahead of the walk, which mostly waits for them.
    const int32_t setting = context.Options.General.WalkThreads;
    const unsigned threads = WalkThreads(context.Control, setting);
    call.helpers = threads > 1 ? threads : 0;
    call.alone = HelpersJoinWhenWaiting(context.Control);
    if (WalkMayShare(context.Control, client, threads)) {
        // By default a worker per core but the walk's: more only add hand-overs on a
        // warm tree, and waiting for the disk or the network, the helpers join the
        // walk (and take no share) as before.
        call.shareWorkers = context.Control.WalkShares > 0 ? threads - 1 : std::min(threads, CoresAvailable()) - 1;
        call.alone = true;
    }
    auto run = [](void* arg) -> void* {
        auto* c = static_cast<Call*>(arg);
        Walk walk(c->client, c->mounts, c->context, c->helpers, c->alone);
        if (c->shareWorkers > 0) walk.ShareWith(c->shareWorkers, c->context.Control.WalkShares > 0);
        c->outcome = walk.Start(c->base);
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
