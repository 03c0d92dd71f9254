#include "scan/walk_recording.h"

#include <cstring>

namespace quillory {

namespace {

enum EntryFlags : uint8_t { kIsDirectory = 1, kIsSystem = 2, kIsHidden = 4, kHasFacts = 8 };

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

}  // namespace

void RecordMark(Recording& out, WalkEvent event) { *out.Append(1) = static_cast<char>(event); }

void RecordEntry(Recording& out, int dirFd, const WalkEntry& entry, unsigned needs) {
    EntryFacts facts;
    const bool known = ReadEntryFacts(dirFd, entry.Name.data(), needs, facts) == 0;
    const uint16_t length = static_cast<uint16_t>(entry.Name.size());
    const uint8_t flags = (entry.IsDirectory ? kIsDirectory : 0) | (entry.IsSystem ? kIsSystem : 0) |
                          (entry.IsHidden ? kIsHidden : 0) | (known ? kHasFacts : 0);
    char* at = out.Append(1 + 1 + sizeof length + length + 1 + (known ? sizeof facts : 0));
    *at++ = static_cast<char>(entry.IsDirectory ? WalkEvent::kDirectory : WalkEvent::kFile);
    at = Put(at, flags);
    at = Put(at, length);
    std::memcpy(at, entry.Name.data(), length);
    at += length;
    *at++ = '\0';
    if (known) Put(at, facts);
}

void RecordPath(Recording& out, WalkEvent event, const std::string& path, int error) {
    const uint32_t length = static_cast<uint32_t>(path.size());
    char* at = out.Append(1 + sizeof error + sizeof length + length);
    *at++ = static_cast<char>(event);
    at = Put(at, error);
    at = Put(at, length);
    std::memcpy(at, path.data(), length);
}

void RecordShared(Recording& out, Recording* share) {
    char* at = out.Append(1 + sizeof share);
    *at++ = static_cast<char>(WalkEvent::kShared);
    Put(at, share);
}

bool NextRecordedEvent(Recording& in, unsigned needs, RecordedEvent& event) {
    if (!in.More()) return false;
    event.Event = static_cast<WalkEvent>(*in.Take(1));
    switch (event.Event) {
        case WalkEvent::kFile:
        case WalkEvent::kDirectory: {
            const auto flags = Get<uint8_t>(in);
            const auto length = Get<uint16_t>(in);
            const char* name = in.Take(length + 1u);
            event.Entry = WalkEntry{{name, length}, (flags & kIsDirectory) != 0, (flags & kIsSystem) != 0,
                                    (flags & kIsHidden) != 0};
            if (flags & kHasFacts) {
                event.Stored = Get<EntryFacts>(in);
                event.Entry.Facts = &event.Stored;
                event.Entry.FactsCover = needs;
            }
            break;
        }
        case WalkEvent::kUnreadable:
        case WalkEvent::kNotEntered: {
            event.Error = Get<int>(in);
            const auto length = Get<uint32_t>(in);
            event.Path = {in.Take(length), length};
            break;
        }
        case WalkEvent::kShared:
            event.Share = Get<Recording*>(in);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace quillory
