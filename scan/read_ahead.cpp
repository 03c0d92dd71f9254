#include "scan/read_ahead.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace quillory {

namespace {

// Runs read ahead and not yet taken, over all directories: what the read-ahead may
// hold in memory at once.
constexpr size_t kChunksPerHelper = 6;
// Memory the runs read ahead may hold at once, whatever their number: directories of
// hundreds of entries each would otherwise keep megabytes ahead of the walk.
constexpr size_t kReadAheadBytes = size_t(2) << 20;
// Pauses before sleeping (when spinning pays at all): taking the lock, a few
// hundred; the walk, about 20 microseconds (reading a small directory and its
// entries' facts); an idle helper, about 50.
constexpr int kLockSpins = 200;
constexpr int kWalkSpins = 400;
constexpr int kIdleSpins = 1000;

// One pause of a spin-wait loop.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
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

uint64_t NanosSince(std::chrono::steady_clock::time_point start) {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
}

size_t HeldBytes(const Chunk& chunk) {
    const DirectoryListing& listing = chunk.Listing;
    return listing.Entries.capacity() * sizeof(RawEntry) + listing.Names.capacity() +
           chunk.Facts.capacity() * sizeof(EntryFacts) + chunk.FactsError.capacity() * sizeof(int);
}

}  // namespace

void ReadRun(Chunk& chunk) { chunk.Error = ReadDirectoryChunk(chunk.Stream->Fd, chunk.Listing, chunk.End); }

Helpers::Helpers(unsigned count, ReadAheadRules rules) : rules_(std::move(rules)), maxChunks_(kChunksPerHelper * count) {
    threads_.reserve(count);
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Loop(); });
}

Helpers::~Helpers() {
    {
        Lock lock = Locked();
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

// The lock is held for a few bookkeeping steps at a time: with a core each, trying a
// little before sleeping spares most of the context switches.
void Helpers::Relock(Lock& lock) {
    if (rules_.Spin) {
        for (int i = 0; i < kLockSpins; ++i) {
            if (lock.try_lock()) return;
            CpuRelax();
        }
    }
    lock.lock();
}

Helpers::Lock Helpers::Locked() {
    Lock lock(mutex_, std::defer_lock);
    Relock(lock);
    return lock;
}

bool Helpers::RoomAhead() const {
    return openAhead_.load(std::memory_order_relaxed) < rules_.MaxOpen &&
           bytesAhead_.load(std::memory_order_relaxed) < kReadAheadBytes;
}

void Helpers::Start(DirectoryStream& stream) {
    Lock lock = Locked();
    stream.Ahead = true;
    ChainLocked(stream, true);
}

void Helpers::SetWindow(DirectoryStream& stream, size_t window) {
    Lock lock = Locked();
    stream.Window = window;
    if (window > 0) ChainLocked(stream, false);
}

std::shared_ptr<Chunk> Helpers::Take(DirectoryStream& stream) {
    Lock lock = Locked();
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
        if (chunk->Status != Chunk::kDone) {
            WaitUntilDone(lock, *chunk);
            continue;
        }
        stream.Chunks.pop_front();
        --chunksAhead_;
        bytesAhead_.fetch_sub(chunk->Bytes, std::memory_order_relaxed);
        chunk->Bytes = 0;
        ChainLocked(stream, false);
        return chunk;
    }
}

void Helpers::Settle(DirectoryStream& stream, bool drain) {
    std::deque<std::shared_ptr<Chunk>> dropped;
    {
        Lock lock = Locked();
        stream.Window = 0;
        // At most one run of the stream is queued or running: a queued one is taken
        // back from the helpers, a running one waited for.
        for (;;) {
            std::shared_ptr<Chunk> pending;
            for (auto& chunk : stream.Chunks)
                if (chunk->Status != Chunk::kDone) pending = chunk;
            if (!pending) break;
            if (pending->Status == Chunk::kRunning) {
                WaitUntilDone(lock, *pending);
                continue;
            }
            queue_.erase(pending->Key);
            queued_.store(queue_.size(), std::memory_order_relaxed);
            if (drain) {
                pending->Status = Chunk::kRunning;
                ReadHere(lock, stream, *pending);
            } else {
                pending->Status = Chunk::kDone;
                stream.Reading = false;
                stream.Ended = true;
            }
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

void Helpers::DropChildren(Chunk& chunk, size_t below) {
    for (auto it = chunk.Children.begin(); it != chunk.Children.end() && it->first < below;) {
        Settle(*it->second, false);
        close(it->second->Fd);
        ReleaseAhead();
        it = chunk.Children.erase(it);
    }
}

std::shared_ptr<Chunk> Helpers::NewChunkLocked(DirectoryStream& stream) {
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

// Queues the stream's next run when its window and the overall bound allow; a new
// stream's first run always.
void Helpers::ChainLocked(DirectoryStream& stream, bool first) {
    if (stream.Reading || stream.Ended || stream.Fd < 0) return;
    if (!first && stream.Chunks.size() >= stream.Window) return;
    // The directory the walk is in (its window is wider than one run) is what the
    // walk waits for: it reads ahead to its window while memory allows, however many
    // runs other directories hold. On a slow file system that keeps the facts of
    // several of its runs in flight at once.
    if (!first && chunksAhead_ >= maxChunks_ &&
        (stream.Window <= 1 || bytesAhead_.load(std::memory_order_relaxed) >= kReadAheadBytes))
        return;
    auto chunk = NewChunkLocked(stream);
    stream.Chunks.push_back(chunk);
    queue_.emplace(chunk->Key, chunk);
    queued_.store(queue_.size(), std::memory_order_relaxed);
    if (!spinning_) wake_.notify_one();
}

void Helpers::FinishReadLocked(DirectoryStream& stream, const Chunk& chunk) {
    stream.Reading = false;
    if (chunk.Error != 0 || chunk.End) stream.Ended = true;
}

// Reads a run on the walk's thread, without facts or subdirectories: the walk reads
// those it needs itself.
void Helpers::ReadHere(Lock& lock, DirectoryStream& stream, Chunk& chunk) {
    lock.unlock();
    ReadRun(chunk);
    Relock(lock);
    FinishReadLocked(stream, chunk);
    chunk.Status = Chunk::kDone;
}

// Only the walk waits for runs, and only for one that is queued or running: a helper
// finishes it and, seeing walkWaiting_, wakes the walk. A helper is mostly moments
// from finishing, so with a core each the walk watches a little before sleeping.
void Helpers::WaitUntilDone(Lock& lock, const Chunk& chunk) {
    const auto start = std::chrono::steady_clock::now();
    if (rules_.Spin) {
        const uint64_t seen = finished_.load(std::memory_order_relaxed);
        lock.unlock();
        for (int i = 0; i < kWalkSpins && finished_.load(std::memory_order_relaxed) == seen; ++i) CpuRelax();
        Relock(lock);
    }
    walkWaiting_ = true;
    done_.wait(lock, [&] { return chunk.Status == Chunk::kDone; });
    walkWaiting_ = false;
    waitedNanos_ += NanosSince(start);
}

// Opens the run's subdirectories while descriptors allow; the walk checks each again
// (the path it is on) before it enters one.
void Helpers::OpenChildren(Chunk& chunk, const DirectoryStream& stream) {
    if (!rules_.Subdirectories || chunk.Error != 0 || !opening_.load(std::memory_order_relaxed)) return;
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

void Helpers::Loop() {
    Lock lock = Locked();
    for (;;) {
        if (rules_.Spin && queue_.empty() && !stopping_ && !spinning_) {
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
        auto start = std::chrono::steady_clock::now();
        ReadRun(*chunk);
        OpenChildren(*chunk, stream);
        uint64_t readNanos = NanosSince(start);
        Relock(lock);
        FinishReadLocked(stream, *chunk);
        // The next run and the subdirectories are read by other helpers while this
        // one reads facts.
        ChainLocked(stream, false);
        for (auto& entry : chunk->Children) ChainLocked(*entry.second, true);
        lock.unlock();
        start = std::chrono::steady_clock::now();
        ReadRunFacts(*chunk, stream.Fd);
        readNanos += NanosSince(start);
        Relock(lock);
        chunk->ReadNanos = readNanos;
        chunk->Bytes = HeldBytes(*chunk);
        bytesAhead_.fetch_add(chunk->Bytes, std::memory_order_relaxed);
        chunk->Status = Chunk::kDone;
        finished_.fetch_add(1, std::memory_order_relaxed);
        if (walkWaiting_) done_.notify_one();
    }
}

}  // namespace quillory
