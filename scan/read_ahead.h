// The helper threads that read directories and their entries' facts ahead of the
// walk. The walk itself (tree_walk.cpp) stays one depth-first pass on one thread; it
// takes every run in the order a walk alone would, so the items and their order never
// depend on the helpers.
//
// Life of a run (Chunk), one read of a directory (one getdents buffer):
//
//   kQueued --helper takes it from queue_--> kRunning --helper--> kDone --Take--> walk's own
//      |                                                            ^
//      +--Settle(drain): read on the walk's thread -----------------+
//      +--Settle(no drain): dropped unread, stream marked ended ----+
//
//   A queued run sits both in queue_ (ordered by Key, the walk's order, so helpers
//   read what the walk needs first) and at the back of its stream's Chunks. Whoever
//   moves it to kRunning reads it with the lock released and is the only thread that
//   touches its Listing, Facts, Children, Error and End until it marks it kDone under
//   the lock; from then on those are read-only until the walk takes the run off the
//   front of its stream, after which the walk alone owns it.
//
// Who owns a stream (DirectoryStream) read ahead, and its descriptor:
//   - the walk, for the levels of its current path (Start);
//   - otherwise the run that opened it (Chunk::Children, by entry index). The walk
//     takes it over when it enters that entry, or Settles and closes it (DropChildren)
//     when it passes the entry by.
//   A stream has at most one run queued or running (Reading): the runs share the
//   descriptor's offset and are read in order. A descriptor is closed only after
//   Settle, which returns once no thread reads from it.
//
// Lock rules: one mutex (mutex_) guards queue_, each run's Status, each stream's
// Window, NextRun, Reading, Ended and Chunks, and chunksAhead_, walkWaiting_,
// spinning_, stopping_. No system call is made while holding it: reads, opens and
// statx happen between unlock and relock. The walk waits (done_) only for a run that
// is queued or running; a queued run is always taken, since helpers sleep only while
// queue_ is empty, and every running run ends in kDone with done_ notified. Every wait
// is on a condition re-checked under the lock.
//
// Atomics, all relaxed: finished_ and queued_ only tell a spinning thread that it is
// worth taking the lock to look again, and nothing is read through them; openAhead_
// and bytesAhead_ bound how much is read ahead, where a slightly stale count merely
// opens one directory more or less; opening_ likewise (the walk takes whatever
// subdirectories a run holds open, and opens the others itself).
//
// Helpers that joined a walk which started alone may leave it again (tree_walk.cpp
// judges whether the walk's waits for runs are short against the helpers' reads): the
// walk then stops starting new streams and opening subdirectories ahead, and turns
// opening_ off; the streams the helpers hold are read to their end as before, and
// helpers with nothing queued sleep on wake_. Nothing else changes state.
//
// Spinning before sleeping saves two context switches per hand-over, but only while
// every thread has a core of its own; with more threads than cores a spinning thread
// takes the core from the one it waits for, so then they sleep at once.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/directory_listing.h"

namespace quillory {

inline bool IsDots(std::string_view name) { return name == "." || name == ".."; }

struct DirectoryStream;
class Recording;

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
    uint64_t ReadNanos = 0;     // wall time a helper spent reading it, locks aside
    unsigned Needs = 0;
    DirectoryListing Listing;
    std::vector<EntryFacts> Facts;
    std::vector<int> FactsError;
    // Subdirectories opened and being read ahead, by entry index.
    std::map<size_t, std::unique_ptr<DirectoryStream>> Children;
    // Subdirectories given to workers to walk whole (subtree_shares.h): those of
    // type DT_DIR from First to Last, in the order of the entries; each share given
    // lies before the ones given earlier.
    struct Shared {
        size_t First;
        size_t Last;
        Recording* Out;
    };
    std::vector<Shared> Shares;

    // As new, keeping the room its buffers have.
    void Clear() {
        Stream = nullptr;
        Key.clear();
        Run = 0;
        Status = kQueued;
        Error = 0;
        End = HasFacts = false;
        ReadFacts = true;
        Bytes = 0;
        ReadNanos = 0;
        Needs = 0;
        Listing.Entries.clear();
        Listing.Names.clear();
        Facts.clear();
        FactsError.clear();
        Children.clear();
        Shares.clear();
    }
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

// Reads one run of the stream's directory; the caller marks it read.
void ReadRun(Chunk& chunk);

// What the helpers need to know of the walk to open subdirectories ahead of it.
struct ReadAheadRules {
    bool Subdirectories = false;  // the client walks them
    size_t MaxOpen = 0;           // descriptors read-ahead may hold
    bool Spin = false;            // every thread has a core of its own
    std::function<bool(const struct stat&, dev_t parentDevice)> MayEnter;
};

// The threads that read directories, their entries' facts and their subdirectories
// ahead of the walk, earliest in the walk's order first. All public members are
// called by the walk's thread only.
class Helpers {
public:
    Helpers(unsigned count, ReadAheadRules rules);
    ~Helpers();

    // Descriptors held by streams opened ahead and not yet entered or dropped.
    size_t OpenAhead() const { return openAhead_.load(std::memory_order_relaxed); }
    void ReleaseAhead() { openAhead_.fetch_sub(1, std::memory_order_relaxed); }
    // A stream the walk opened ahead itself.
    void CountAhead() { openAhead_.fetch_add(1, std::memory_order_relaxed); }
    // Whether the runs read ahead hold room for more directories to be opened ahead.
    bool RoomAhead() const;

    // Starts reading a stream opened by the walk (or, once, read by it so far).
    void Start(DirectoryStream& stream);
    // How many runs of the stream may wait for the walk; 0 while the walk is below it.
    void SetWindow(DirectoryStream& stream, size_t window);
    // The stream's next run, in order, waiting for it if need be; null after the last.
    std::shared_ptr<Chunk> Take(DirectoryStream& stream);
    // Waits until no helper works on the stream, and drops what was read or queued
    // for it and below it, so that its descriptor may be closed. With drain, the
    // rest of the directory is read instead (its descriptor is about to be given
    // back while the walk still needs its entries).
    void Settle(DirectoryStream& stream, bool drain);
    // Settles and closes the subdirectories a run opened that the walk did not
    // enter, those below index (all with SIZE_MAX).
    void DropChildren(Chunk& chunk, size_t below = SIZE_MAX);
    // Whether helpers open the subdirectories of the runs they read (from the next
    // run they read on): off while the walk takes new directories itself.
    void OpenSubdirectories(bool on) { opening_.store(on, std::memory_order_relaxed); }
    // Wall time the walk has spent waiting for runs so far.
    uint64_t WaitedNanos() const { return waitedNanos_; }

private:
    using Lock = std::unique_lock<std::mutex>;
    Lock Locked();
    void Relock(Lock& lock);
    std::shared_ptr<Chunk> NewChunkLocked(DirectoryStream& stream);
    void ChainLocked(DirectoryStream& stream, bool first);
    void FinishReadLocked(DirectoryStream& stream, const Chunk& chunk);
    void ReadHere(Lock& lock, DirectoryStream& stream, Chunk& chunk);
    void WaitUntilDone(Lock& lock, const Chunk& chunk);
    void OpenChildren(Chunk& chunk, const DirectoryStream& stream);
    void Loop();

    const ReadAheadRules rules_;
    std::mutex mutex_;
    std::condition_variable wake_;  // helpers: queue_ not empty, or stopping_
    std::condition_variable done_;  // the walk: a run became kDone
    bool walkWaiting_ = false;
    uint64_t waitedNanos_ = 0;  // the walk's thread only
    std::atomic<uint64_t> finished_{0};  // runs the helpers finished
    std::atomic<size_t> queued_{0};      // queue_.size(), read without the lock
    bool spinning_ = false;              // a helper watches queued_
    std::map<std::vector<uint32_t>, std::shared_ptr<Chunk>> queue_;
    size_t chunksAhead_ = 0;
    const size_t maxChunks_;
    std::atomic<size_t> openAhead_{0};
    std::atomic<size_t> bytesAhead_{0};  // of the runs finished and not yet taken
    std::atomic<bool> opening_{true};
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace quillory
