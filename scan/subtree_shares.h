// Shares of a walk: subdirectories that other threads walk whole while the walk goes
// on, each into a recording that the walk replays when it reaches them. The client
// hears every event on the walk's thread and in the order a walk alone would make
// them, so that nothing it builds depends on the threads.
//
// Life of a share:
//
//   a walk (the main one or a worker's) meets a worker waiting (Hungry), takes the
//   later half of the subdirectories it has not reached yet on the shallowest level
//   of its path that has any, and posts them with a duplicate of that level's
//   descriptor --Post--> queued --a waiting worker takes it--> walked into its
//   recording, subdirectory by subdirectory --> Finish.
//
//   The walk that gave the share away, on reaching one of those subdirectories,
//   replays its part of the recording (the main walk), or records a reference to it
//   (a worker), which the main walk replays in its turn. A worker walking a share may
//   itself give shares away: recordings nest, and the main walk replays them depth
//   first, as it would have walked them.
//
// Who owns what:
//   - a share's descriptors (the duplicate, the levels below it) belong to the worker
//     walking it; nobody else touches them;
//   - a recording is written by one worker and read by the main walk only; its blocks
//     pass from one to the other under the recording's lock (ready_, finished_,
//     readerWaiting_); the writer's block and the reader's block are each their own;
//   - recordings live until the walk ends (the pool holds them), since references to
//     them sit in other recordings.
//
// Lock rules: the pool's mutex guards queue_, idle_, head_, stopping_; a recording's
// mutex guards its ready_ blocks and finished_. No system call under either; neither
// is taken while holding the other. Waits: a worker waits for a share (or the end);
// a writer waits for room while what is recorded ahead of the main walk exceeds the
// limit, unless its recording is the one the main walk reads (head_), which therefore
// always advances; the main walk waits only for the recording it reads. Every wait
// re-checks its condition under its lock.
//
// Atomics, relaxed: hungry_ only tells a walk that offering a share is worth the lock
// (Post checks again under it); bytes_ bounds what is held ahead, where a stale count
// lets one block more or fewer through; readerWaiting_ is read by the writer only to
// publish early, and the writer always publishes at Finish.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillory {

class SharePool;

// A block of a recording, mapped by itself: written on one thread and freed on
// another, in malloc it would stay with the writer's arena, resident, until the end.
class RecordingBlock {
public:
    RecordingBlock() = default;
    RecordingBlock(RecordingBlock&& other) noexcept { *this = std::move(other); }
    RecordingBlock& operator=(RecordingBlock&& other) noexcept;
    ~RecordingBlock() { Free(); }

    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    char* data() { return data_; }
    const char* data() const { return data_; }
    // Room for capacity bytes in an empty block; false when none can be mapped.
    bool reserve(size_t capacity);
    void resize(size_t size) { size_ = size; }

private:
    void Free();
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// One worker's walk of a share, as a stream of events in blocks.
class Recording {
public:
    explicit Recording(SharePool& pool) : pool_(pool) {}

    // Writer side. Room for an event of size bytes, to be filled at once.
    char* Append(size_t size);
    // Gives back the last size bytes of the room asked for.
    void Shrink(size_t size) { writing_.resize(writing_.size() - size); }
    // Publishes what was written when the main walk waits for it.
    void PublishIfWanted() {
        if (readerWaiting_.load(std::memory_order_relaxed)) Publish();
    }
    void Finish();

    // Reader side: the next size bytes of the current block; a block always holds
    // whole events. False once the recording ended with nothing left to read.
    bool More();
    const char* Take(size_t size) {
        const char* at = reading_.data() + at_;
        at_ += size;
        return at;
    }
    // The reader is through with one of the share's subdirectories: true after the
    // last, when the recording may go.
    bool SegmentRead();

    // What the last entry written, and the last read, left: entries are stored as
    // differences from it (walk_recording.cpp).
    struct Codec {
        int64_t Time = 0;
        uint64_t Device = 0;
        uint64_t Inode = 0;
    };
    Codec Written;  // the writer's
    Codec Read;     // the reader's

private:
    void Publish();

    SharePool& pool_;
    RecordingBlock writing_;  // the writer's
    RecordingBlock reading_;  // the reader's
    size_t at_ = 0;
    std::mutex mutex_;
    std::condition_variable readable_;
    std::deque<RecordingBlock> ready_;
    bool finished_ = false;
    std::atomic<bool> readerWaiting_{false};
    size_t segmentsLeft_ = 0;  // the reader's; set before the share is posted
    friend class SharePool;
};

// A range of subdirectories of one directory, handed to a worker.
struct Share {
    int ParentFd = -1;  // a duplicate, the worker's to close
    dev_t ParentDevice = 0;
    ino_t ParentInode = 0;
    std::string ParentText;
    // The identities of the directories from the base down to the parent.
    std::vector<std::pair<dev_t, ino_t>> Path;
    std::vector<std::string> Names;  // in the order the walk meets them
    std::shared_ptr<Recording> Out;  // the worker's while it writes
};

class SharePool {
public:
    // walkShare records one share; it runs on the workers, each with a stack of
    // stackSize bytes (reserved, used as deep as the walk goes). A writer that is
    // not the head waits while more than maxBytesAhead are recorded, all together.
    SharePool(unsigned workers, size_t stackSize, size_t maxBytesAhead, std::function<void(Share&)> walkShare);
    ~SharePool();  // stops the workers; what they did not record is dropped

    // Whether a worker waits for a share.
    bool Hungry() const { return hungry_.load(std::memory_order_relaxed) > 0; }
    // Hands the share to a waiting worker, with a new recording; null when none waits
    // any more (the share is then the caller's again).
    Recording* Post(Share& share);
    // The recording the main walk reads now, whose writer never waits for room.
    void SetHead(const Recording* recording);
    // The main walk read the whole recording (Recording::SegmentRead).
    void Done(const Recording* recording);
    bool Stopping() const { return stopping_.load(std::memory_order_relaxed); }

private:
    friend class Recording;
    void WaitForRoom(const Recording& recording);
    void Held(size_t bytes);
    void Released(size_t bytes);
    void Loop();
    void CountHungryLocked() { hungry_.store(idle_ - static_cast<int>(queue_.size()), std::memory_order_relaxed); }

    std::function<void(Share&)> walkShare_;
    const size_t maxBytesAhead_;
    std::mutex mutex_;
    std::condition_variable wake_;  // workers: a share queued, or stopping
    std::condition_variable room_;  // writers: bytes_ went down, or the head changed
    std::deque<Share> queue_;
    int idle_ = 0;
    std::atomic<int> hungry_{0};  // idle_ - queue_.size()
    const Recording* head_ = nullptr;
    int writersWaiting_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<size_t> bytes_{0};
    // Until the main walk read them: references to them wait in other recordings.
    std::unordered_map<const Recording*, std::shared_ptr<Recording>> recordings_;
    std::vector<pthread_t> threads_;
};

}  // namespace quillory
