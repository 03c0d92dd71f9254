/*
 * Hands whole subtrees to worker threads and carries each worker's output back to one reader in
 * blocks of about 64 KiB. Post queues a share only while an idle worker can take it, and the pool
 * owns its Recording until Done. A worker appends to the Recording, which publishes each full
 * block into ready_, where More takes it. The pool counts the bytes of published blocks:
 * WaitForRoom holds writers above maxBytesAhead_, except the head recording set by SetHead, so the
 * one being read always advances.
 */
#include "scan/subtree_shares.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <utility>

namespace quillory {

namespace {

// A block holds a few hundred entries: handed over whole, it costs one lock.
constexpr size_t kBlockBytes = 64 * 1024;

}  // namespace

// Frees this block's own mapping first, then takes the other's and leaves the other empty.
RecordingBlock& RecordingBlock::operator=(RecordingBlock&& other) noexcept {
    if (this != &other) {
        Free();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

// On failure the old block stays and false is returned; on success the old block is freed and the
// new one starts empty.
bool RecordingBlock::reserve(size_t capacity) {
    void* at = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return false;
    Free();
    data_ = static_cast<char*>(at);
    capacity_ = capacity;
    return true;
}

void RecordingBlock::Free() {
    if (data_) munmap(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

char* Recording::Append(size_t size) {
    // Data that would overflow a non-empty block publishes it first. For example, 65000 bytes held
    // plus 1000 more is 66000, which is above 65536, so that block is handed over.
    if (!writing_.empty() && writing_.size() + size > kBlockBytes) {
        Publish();
        pool_.WaitForRoom(*this);
    }
    // A single append larger than a block gets a mapping of its own size.
    if (writing_.capacity() == 0 && !writing_.reserve(std::max(kBlockBytes, size))) throw std::bad_alloc();
    const size_t at = writing_.size();
    writing_.resize(at + size);
    return writing_.data() + at;
}

void Recording::Publish() {
    if (writing_.empty()) return;
    // The count uses capacity, the same amount Released subtracts when the reader drops the block.
    pool_.Held(writing_.capacity());
    bool wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_.push_back(std::move(writing_));
        // Read under the lock that More holds while setting the flag, so no wake-up is missed.
        wake = readerWaiting_.load(std::memory_order_relaxed);
    }
    // The moved-from block is reset so the next Append maps a fresh one.
    writing_ = RecordingBlock();
    if (wake) readable_.notify_one();
}

void Recording::Finish() {
    Publish();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    readable_.notify_one();
}

// Returns true when the last of the share's segments has been read, counted down from the count of
// Names set in Post.
bool Recording::SegmentRead() {
    if (at_ >= reading_.size()) {
        pool_.Released(reading_.capacity());
        reading_ = RecordingBlock();
        at_ = 0;
    }
    return --segmentsLeft_ == 0;
}

bool Recording::More() {
    // Returns false only once the recording is finished and every published block has been read.
    if (at_ < reading_.size()) return true;
    pool_.Released(reading_.capacity());
    reading_ = RecordingBlock();
    at_ = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    if (ready_.empty() && !finished_) {
        readerWaiting_.store(true, std::memory_order_relaxed);
        readable_.wait(lock, [&] { return !ready_.empty() || finished_; });
        readerWaiting_.store(false, std::memory_order_relaxed);
    }
    if (ready_.empty()) return false;
    reading_ = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

SharePool::SharePool(unsigned workers, size_t stackSize, size_t maxBytesAhead, std::function<void(Share&)> walkShare)
    : walkShare_(std::move(walkShare)), maxBytesAhead_(maxBytesAhead) {
    pthread_attr_t attributes;
    // Without attributes no worker starts, so idle_ stays 0 and Post always refuses.
    if (pthread_attr_init(&attributes) != 0) return;
    pthread_attr_setstacksize(&attributes, stackSize);
    auto loop = [](void* pool) -> void* {
        static_cast<SharePool*>(pool)->Loop();
        return nullptr;
    };
    // Fewer workers than asked for, when threads run short, share the same work.
    for (unsigned i = 0; i < workers; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, &attributes, loop, this) != 0) break;
        threads_.push_back(thread);
    }
    pthread_attr_destroy(&attributes);
}

SharePool::~SharePool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_.store(true, std::memory_order_relaxed);
    }
    wake_.notify_all();
    room_.notify_all();
    for (pthread_t thread : threads_) pthread_join(thread, nullptr);
    // Queued shares that were never walked still hold their parent descriptor, which is closed
    // here.
    for (Share& share : queue_) close(share.ParentFd);
}

Recording* SharePool::Post(Share& share) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Refuses, returning null and leaving the share unmoved, once the queue is as long as the idle
    // workers. For example, 2 idle workers with 1 queued accept, but with 2 queued they refuse.
    if (stopping_.load(std::memory_order_relaxed) || idle_ <= static_cast<int>(queue_.size())) return nullptr;
    auto recording = std::make_shared<Recording>(*this);
    recording->segmentsLeft_ = share.Names.size();
    recordings_.emplace(recording.get(), recording);
    share.Out = recording;
    queue_.push_back(std::move(share));
    CountHungryLocked();
    wake_.notify_one();
    return recording.get();
}

void SharePool::Done(const Recording* recording) {
    // Declared before the guard, so the recording is destroyed after the lock is released.
    std::shared_ptr<Recording> last;  // freed outside the lock
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = recordings_.find(recording);
    if (it == recordings_.end()) return;
    last = std::move(it->second);
    recordings_.erase(it);
}

void SharePool::SetHead(const Recording* recording) {
    bool wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        head_ = recording;
        wake = writersWaiting_ > 0;
    }
    if (wake) room_.notify_all();
}

void SharePool::WaitForRoom(const Recording& recording) {
    if (bytes_.load(std::memory_order_relaxed) <= maxBytesAhead_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    ++writersWaiting_;
    room_.wait(lock, [&] {
        // The head's writer passes even above the limit, so the reader never waits on a writer
        // held back by memory that other recordings hold.
        return bytes_.load(std::memory_order_relaxed) <= maxBytesAhead_ || head_ == &recording ||
               stopping_.load(std::memory_order_relaxed);
    });
    --writersWaiting_;
}

void SharePool::Held(size_t bytes) { bytes_.fetch_add(bytes, std::memory_order_relaxed); }

void SharePool::Released(size_t bytes) {
    if (bytes == 0) return;
    const size_t before = bytes_.fetch_sub(bytes, std::memory_order_relaxed);
    // Wakes writers only when this release crosses the limit. For example, with a limit of 100,
    // releasing 30 from 120 wakes them, but releasing 30 from 200 does not.
    if (before <= maxBytesAhead_ || before - bytes > maxBytesAhead_) return;
    bool wake;
    {
        // The lock orders this with a writer about to wait.
        std::lock_guard<std::mutex> lock(mutex_);
        wake = writersWaiting_ > 0;
    }
    if (wake) room_.notify_all();
}

void SharePool::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idle_;
        CountHungryLocked();
        wake_.wait(lock, [&] { return !queue_.empty() || stopping_.load(std::memory_order_relaxed); });
        --idle_;
        // On stopping, a worker exits even with shares still queued.
        if (stopping_.load(std::memory_order_relaxed)) return;
        Share share = std::move(queue_.front());
        queue_.pop_front();
        CountHungryLocked();
        lock.unlock();
        walkShare_(share);
        // Finish lets the reader's More end; the worker then drops its reference.
        share.Out->Finish();
        share.Out.reset();
        lock.lock();
    }
}

}  // namespace quillory
