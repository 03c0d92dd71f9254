/*
 * Writes walk events into a Recording as bytes and reads them back in the same order. Each event
 * opens with one byte holding its WalkEvent, followed by a layout of its own: an entry has flags,
 * its name and, when its facts were read, those facts; a folded sum has counts and owners; an
 * unreadable or not-entered path has an errno and the path; a shared event holds a pointer to
 * another Recording. Entry facts are stored as differences held in a Codec, out.Written when
 * writing and in.Read when reading. They decode correctly only when the reader takes every entry
 * in the order it was written.
 */
#include "scan/walk_recording.h"

#include <cstring>

namespace quillory {

namespace {

// An entry: its event, flags, the name's length (a varint), the name and a NUL, then,
// with kHasFacts, its facts as varints, most as differences from the entry before
// (times from its modification time, which is from the entry before's): about half
// the size of the facts themselves, which is what workers hold ahead of the walk.
enum EntryFlags : uint16_t {
    kIsDirectory = 1 << 0,
    kIsSystem = 1 << 1,
    kIsHidden = 1 << 2,
    kHasFacts = 1 << 3,
    kCompressed = 1 << 4,
    kNoDump = 1 << 5,
    kSameDevice = 1 << 6,
    // A set kNoModified, kNoAccessed or kNoCreated bit means that time was kUnknownFileTime and no
    // varint was written for it.
    kNoModified = 1 << 7,
    kNoAccessed = 1 << 8,
    kNoCreated = 1 << 9,
    kBlocks = 1 << 10,  // the allocated size is whole 512-byte blocks, stored as their count
};

// A 64-bit value takes at most ten groups of 7 bits, since 64 / 7 rounds up to 10.
constexpr size_t kMaxVarint = 10;
// Event byte, two flag bytes, the name's length, a name of up to 256 bytes and its NUL, then at
// most ten fact varints.
constexpr size_t kMaxEntry = 1 + 2 + kMaxVarint + 256 + 1 + 10 * kMaxVarint;

// Little-endian groups of 7 bits, with the high bit set on every byte but the last: 300 becomes
// 0xAC 0x02.
char* PutVarint(char* at, uint64_t value) {
    while (value >= 0x80) {
        *at++ = static_cast<char>(value | 0x80);
        value >>= 7;
    }
    *at++ = static_cast<char>(value);
    return at;
}

uint64_t GetVarint(const char*& at) {
    uint64_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<uint8_t>(*at++);
        value |= uint64_t(byte & 0x7f) << shift;
        if (!(byte & 0x80)) return value;
    }
}

// Maps signed differences so that small magnitudes stay small: 0 to 0, -1 to 1, 1 to 2, -2 to 3. A
// difference of -1 then fits in one varint byte, not ten.
uint64_t ZigZag(int64_t value) { return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63); }
int64_t UnZigZag(uint64_t value) { return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1); }
// Differences of times and inodes wrap around rather than overflow.
int64_t Minus(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
int64_t Plus(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }

template <typename T>
char* Put(char* at, const T& value) {
    std::memcpy(at, &value, sizeof value);
    return at + sizeof value;
}

template <typename T>
T Get(Recording& in) {
    T value;
    std::memcpy(&value, in.Take(sizeof value), sizeof value);
    return value;
}

// Fields go out in the order GetFacts reads them, and a varint is left out only where a flag says
// so. Changing either side alone misreads every later entry.
char* PutFacts(char* at, const EntryFacts& facts, Recording::Codec& last, uint16_t& flags) {
    at = PutVarint(at, facts.Size);
    // An allocated size of 4096 is stored as 8 with kBlocks set, which takes one byte instead of
    // two.
    if (facts.AllocatedSize % 512 == 0) {
        flags |= kBlocks;
        at = PutVarint(at, facts.AllocatedSize / 512);
    } else {
        at = PutVarint(at, facts.AllocatedSize);
    }
    if (facts.DateModified == kUnknownFileTime) {
        flags |= kNoModified;
    } else {
        // The modified time is a difference from the previous entry's modified time, and it
        // becomes the base for this entry's other two times.
        at = PutVarint(at, ZigZag(Minus(facts.DateModified, last.Time)));
        last.Time = facts.DateModified;
    }
    // The accessed and created times are differences from last.Time, which at this point is this
    // entry's modified time when that is known. They leave last.Time unchanged.
    for (const auto& [time, unknown] : {std::pair{facts.DateAccessed, kNoAccessed}, std::pair{facts.DateCreated, kNoCreated}}) {
        if (time == kUnknownFileTime)
            flags |= unknown;
        else
            at = PutVarint(at, ZigZag(Minus(time, last.Time)));
    }
    at = PutVarint(at, facts.Mode);
    at = PutVarint(at, facts.Uid);
    // Entries of one directory mostly share a device, so a repeated device costs only a flag bit.
    if (facts.Device == last.Device) {
        flags |= kSameDevice;
    } else {
        at = PutVarint(at, facts.Device);
        last.Device = facts.Device;
    }
    // Inodes of neighbouring entries are often close: 1000 followed by 1001 is stored as ZigZag(1)
    // = 2, a single byte.
    at = PutVarint(at, ZigZag(Minus(static_cast<int64_t>(facts.Inode), static_cast<int64_t>(last.Inode))));
    last.Inode = facts.Inode;
    at = PutVarint(at, facts.Links);
    if (facts.Compressed) flags |= kCompressed;
    if (facts.NoDump) flags |= kNoDump;
    return at;
}

void GetFacts(const char*& at, uint16_t flags, Recording::Codec& last, EntryFacts& facts) {
    facts.Size = GetVarint(at);
    // Multiplies back by 512 only when kBlocks was set on writing.
    facts.AllocatedSize = GetVarint(at) * ((flags & kBlocks) ? 512 : 1);
    if (flags & kNoModified) {
        facts.DateModified = kUnknownFileTime;
    } else {
        facts.DateModified = Plus(last.Time, UnZigZag(GetVarint(at)));
        last.Time = facts.DateModified;
    }
    facts.DateAccessed = (flags & kNoAccessed) ? kUnknownFileTime : Plus(last.Time, UnZigZag(GetVarint(at)));
    facts.DateCreated = (flags & kNoCreated) ? kUnknownFileTime : Plus(last.Time, UnZigZag(GetVarint(at)));
    facts.Mode = static_cast<mode_t>(GetVarint(at));
    facts.Uid = static_cast<uid_t>(GetVarint(at));
    // With kSameDevice set, the device is last.Device as it stands, carried over from the entry
    // before.
    if (!(flags & kSameDevice)) last.Device = GetVarint(at);
    facts.Device = static_cast<dev_t>(last.Device);
    last.Inode = static_cast<uint64_t>(Plus(static_cast<int64_t>(last.Inode), UnZigZag(GetVarint(at))));
    facts.Inode = static_cast<ino_t>(last.Inode);
    facts.Links = static_cast<uint32_t>(GetVarint(at));
    facts.Compressed = (flags & kCompressed) != 0;
    facts.NoDump = (flags & kNoDump) != 0;
}

}  // namespace

// A mark is only its event byte, and NextRecordedEvent reads nothing more for it.
void RecordMark(Recording& out, WalkEvent event) { *out.Append(1) = static_cast<char>(event); }

namespace {

void RecordEntryWith(Recording& out, const WalkEntry& entry, bool known, const EntryFacts& facts) {
    uint16_t flags = (entry.IsDirectory ? kIsDirectory : 0) | (entry.IsSystem ? kIsSystem : 0) |
                     (entry.IsHidden ? kIsHidden : 0) | (known ? kHasFacts : 0);
    char buffer[kMaxEntry];
    // The event and flag bytes are filled in last, because PutFacts still sets flag bits while it
    // writes the facts.
    char* at = buffer + 3;
    at = PutVarint(at, entry.Name.size());
    std::memcpy(at, entry.Name.data(), entry.Name.size());
    at += entry.Name.size();
    *at++ = '\0';
    if (known) at = PutFacts(at, facts, out.Written, flags);
    buffer[0] = static_cast<char>(entry.IsDirectory ? WalkEvent::kDirectory : WalkEvent::kFile);
    // The flags are copied in native byte order, which Get<uint16_t> reads back.
    Put(buffer + 1, flags);
    const size_t size = static_cast<size_t>(at - buffer);
    std::memcpy(out.Append(size), buffer, size);
}

}  // namespace

// When ReadEntryFacts fails, the entry is recorded without kHasFacts, and its reader gets Facts
// null.
void RecordEntry(Recording& out, int dirFd, const WalkEntry& entry, unsigned needs) {
    EntryFacts facts;
    RecordEntryWith(out, entry, ReadEntryFacts(dirFd, entry.Name.data(), needs, facts) == 0, facts);
}

void Recorder::OnFile(const WalkDirectory& dir, const WalkEntry& entry) {
    EntryFacts facts;
    const bool known = ReadEntryFacts(dir.Fd, entry.Name.data(), needs_, facts) == 0;
    // A file is folded into the innermost directory's sum only when its facts were read and the
    // client accepts it. Otherwise it is recorded as an entry, which keeps its place in the order.
    if (known && client_.FoldsFile(entry, facts))
        folded_.back().Add(facts);
    else
        RecordEntryWith(out_, entry, known, facts);
}

void RecordFolded(Recording& out, const FoldedFiles& files) {
    char buffer[1 + 5 * kMaxVarint];
    char* at = buffer;
    *at++ = static_cast<char>(WalkEvent::kFolded);
    for (uint64_t value : {files.Count, files.Size, files.AllocatedSize, files.CompressedSize, uint64_t(files.Owners.size())})
        at = PutVarint(at, value);
    size_t size = static_cast<size_t>(at - buffer);
    // Appends room for the worst case and then shrinks by what is unused. For two owners it
    // reserves 60 bytes and, with uids, file counts and sizes below 128, writes 6 of them, giving
    // back 54.
    char* to = out.Append(size + files.Owners.size() * 3 * kMaxVarint);
    std::memcpy(to, buffer, size);
    at = to + size;
    for (const FoldedFiles::Owner& owner : files.Owners)
        for (uint64_t value : {uint64_t(owner.Uid), owner.Files, owner.Size}) at = PutVarint(at, value);
    out.Shrink(static_cast<size_t>(to + size + files.Owners.size() * 3 * kMaxVarint - at));
}

void FoldedFiles::Add(const EntryFacts& facts) {
    ++Count;
    Size += facts.Size;
    AllocatedSize += facts.AllocatedSize;
    // A compressed file counts its allocated size here and any other file its size, the same rule
    // the CompressedSize field states.
    CompressedSize += facts.Compressed ? facts.AllocatedSize : facts.Size;
    // A directory's files mostly have one owner, or a few.
    for (Owner& owner : Owners)
        if (owner.Uid == facts.Uid) {
            ++owner.Files;
            owner.Size += facts.Size;
            return;
        }
    Owners.push_back({facts.Uid, 1, facts.Size});
}

// The error and length are raw native ints; the path carries no NUL, and its length says where it
// ends.
void RecordPath(Recording& out, WalkEvent event, const std::string& path, int error) {
    const uint32_t length = static_cast<uint32_t>(path.size());
    char* at = out.Append(1 + sizeof error + sizeof length + length);
    *at++ = static_cast<char>(event);
    at = Put(at, error);
    at = Put(at, length);
    std::memcpy(at, path.data(), length);
}

// Only the pointer's value is stored, so the other Recording has to outlive the reading of this
// one.
void RecordShared(Recording& out, Recording* share) {
    char* at = out.Append(1 + sizeof share);
    *at++ = static_cast<char>(WalkEvent::kShared);
    Put(at, share);
}

// Returns false when no bytes are left, and otherwise leaves the event's data in event.
bool NextRecordedEvent(Recording& in, unsigned needs, RecordedEvent& event) {
    if (!in.More()) return false;
    event.Event = static_cast<WalkEvent>(*in.Take(1));
    switch (event.Event) {
        case WalkEvent::kFile:
        case WalkEvent::kDirectory: {
            const auto flags = Get<uint16_t>(in);
            // The entry is whole in this block: read on to its end, then take it.
            const char* start = in.Take(0);
            const char* at = start;
            const size_t length = GetVarint(at);
            const char* name = at;
            at += length + 1;
            event.Entry = WalkEntry{{name, length}, (flags & kIsDirectory) != 0, (flags & kIsSystem) != 0,
                                    (flags & kIsHidden) != 0};
            if (flags & kHasFacts) {
                // Advances in.Read by the same steps that PutFacts took on out.Written.
                GetFacts(at, flags, in.Read, event.Stored);
                event.Entry.Facts = &event.Stored;
                // The recorded facts are taken to cover needs, so the reader has to pass the same
                // needs that were used when the entry was recorded.
                event.Entry.FactsCover = needs;
            }
            in.Take(static_cast<size_t>(at - start));
            break;
        }
        case WalkEvent::kUnreadable:
        case WalkEvent::kNotEntered: {
            event.Error = Get<int>(in);
            const auto length = Get<uint32_t>(in);
            // The path points into the recording's bytes and is not copied.
            event.Path = {in.Take(length), length};
            break;
        }
        case WalkEvent::kShared:
            event.Share = Get<Recording*>(in);
            break;
        case WalkEvent::kFolded: {
            const char* start = in.Take(0);
            const char* at = start;
            FoldedFiles& files = event.Folded;
            files.Count = GetVarint(at);
            files.Size = GetVarint(at);
            files.AllocatedSize = GetVarint(at);
            files.CompressedSize = GetVarint(at);
            // The owner count comes before the owners, so resize sets how many triples the loop
            // reads.
            files.Owners.resize(GetVarint(at));
            for (FoldedFiles::Owner& owner : files.Owners) {
                owner.Uid = static_cast<uid_t>(GetVarint(at));
                owner.Files = GetVarint(at);
                owner.Size = GetVarint(at);
            }
            in.Take(static_cast<size_t>(at - start));
            break;
        }
        // Marks and any other event carry no data after their event byte.
        default:
            break;
    }
    return true;
}

}  // namespace quillory
