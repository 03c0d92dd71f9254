// Reading directories through descriptors, so that paths of any length work.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_time.h"

namespace quillory {

struct RawEntry {
    uint32_t NameOffset;  // into the listing's name buffer
    uint16_t NameLength;
    unsigned char Type;   // DT_* from the directory itself; DT_UNKNOWN when it cannot tell
};

// All entries of one directory, "." and ".." included, in the order the file
// system returns them. Reading everything first keeps one descriptor per level
// and never interleaves reading with the walk below.
struct DirectoryListing {
    std::vector<RawEntry> Entries;
    std::string Names;
    std::string_view NameOf(const RawEntry& e) const { return {Names.data() + e.NameOffset, e.NameLength}; }
};

// Opens a directory below parentFd (or an absolute/relative path with AT_FDCWD)
// without following a final symbolic link. Returns -1 and sets errno on failure.
int OpenDirectoryAt(int parentFd, const char* name, bool followLink = false);

// Reads every entry of the open directory fd. Returns 0, or an errno value.
int ReadDirectory(int fd, DirectoryListing& listing);

// Reads the next entries of the open directory fd (one buffer of them), replacing
// the listing's contents; sets end once the directory has no more. Returns 0, or an
// errno value. A walk that reads in such runs holds a bounded part of a directory of
// millions of entries at a time.
int ReadDirectoryChunk(int fd, DirectoryListing& listing, bool& end);

// Facts of one entry, from statx without following a symbolic link.
struct EntryFacts {
    uint64_t Size = 0;
    uint64_t AllocatedSize = 0;  // blocks * 512
    FileTime DateModified = kUnknownFileTime;
    FileTime DateAccessed = kUnknownFileTime;
    FileTime DateCreated = kUnknownFileTime;  // birth time, when the file system has it
    mode_t Mode = 0;
    uid_t Uid = 0;
    dev_t Device = 0;
    ino_t Inode = 0;
    uint32_t Links = 1;  // names of the inode (st_nlink)
    bool Compressed = false;
    bool NoDump = false;
};

enum EntryFactsNeeds : unsigned {
    kNeedBasics = 0,        // size, times, mode, owner
    kNeedBirthTime = 1u << 0,
};

// Returns 0, or an errno value (the entry vanished, no permission).
int ReadEntryFacts(int dirFd, const char* name, unsigned needs, EntryFacts& facts);
int ReadOpenFileFacts(int fd, unsigned needs, EntryFacts& facts);

}  // namespace quillory
