#include "platform/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace quillory {

namespace {

struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

constexpr size_t kListingBufferSize = 64 * 1024;
// A run of some 400 entries of usual names: small enough that the runs read ahead
// stay small, large enough that the system call is paid rarely.
constexpr size_t kChunkBufferSize = 16 * 1024;

FileTime ToFileTime(const statx_timestamp& ts) { return FileTimeFromSeconds(ts.tv_sec, ts.tv_nsec); }

void FillFacts(const struct statx& sx, EntryFacts& facts) {
    facts.Size = sx.stx_size;
    facts.AllocatedSize = sx.stx_blocks * 512;
    facts.DateModified = (sx.stx_mask & STATX_MTIME) ? ToFileTime(sx.stx_mtime) : kUnknownFileTime;
    facts.DateAccessed = (sx.stx_mask & STATX_ATIME) ? ToFileTime(sx.stx_atime) : kUnknownFileTime;
    facts.DateCreated = (sx.stx_mask & STATX_BTIME) ? ToFileTime(sx.stx_btime) : kUnknownFileTime;
    facts.Mode = sx.stx_mode;
    facts.Uid = sx.stx_uid;
    facts.Device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    facts.Inode = sx.stx_ino;
    facts.Links = (sx.stx_mask & STATX_NLINK) ? sx.stx_nlink : 1;
    facts.Compressed = (sx.stx_attributes_mask & STATX_ATTR_COMPRESSED) &&
                       (sx.stx_attributes & STATX_ATTR_COMPRESSED);
    facts.NoDump = (sx.stx_attributes_mask & STATX_ATTR_NODUMP) && (sx.stx_attributes & STATX_ATTR_NODUMP);
}

unsigned StatxMask(unsigned needs) {
    unsigned mask = STATX_BASIC_STATS;
    if (needs & kNeedBirthTime) mask |= STATX_BTIME;
    return mask;
}

}  // namespace

int OpenDirectoryAt(int parentFd, const char* name, bool followLink) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
    if (!followLink) flags |= O_NOFOLLOW;
    return openat(parentFd, name, flags);
}

namespace {

// One getdents64 call into buffer: the bytes read, 0 at the end, or -1.
long ReadRecords(int fd, char* buffer, size_t size) {
    long n;
    do {
        n = syscall(SYS_getdents64, fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

// Appends the entries of the records read, with room made once for all of them
// (at least doubling), rather than growing entry by entry.
void AppendEntries(const char* buffer, size_t size, DirectoryListing& listing) {
    size_t count = 0, nameBytes = 0;
    for (size_t pos = 0; pos < size;) {
        const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer + pos);
        ++count;
        nameBytes += d->d_reclen - offsetof(LinuxDirent64, d_name);  // the name, its NUL and padding
        pos += d->d_reclen;
    }
    const auto makeRoom = [](auto& container, size_t more) {
        const size_t needed = container.size() + more;
        if (needed > container.capacity()) container.reserve(std::max(needed, 2 * container.capacity()));
    };
    makeRoom(listing.Entries, count);
    makeRoom(listing.Names, nameBytes);
    for (size_t pos = 0; pos < size;) {
        const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer + pos);
        size_t length = strlen(d->d_name);
        listing.Entries.push_back({static_cast<uint32_t>(listing.Names.size()),
                                   static_cast<uint16_t>(length), d->d_type});
        listing.Names.append(d->d_name, length + 1);  // keep the NUL for the system calls
        pos += d->d_reclen;
    }
}

}  // namespace

int ReadDirectory(int fd, DirectoryListing& listing) {
    listing.Entries.clear();
    listing.Names.clear();
    static thread_local std::vector<char> buffer(kListingBufferSize);
    for (;;) {
        long n = ReadRecords(fd, buffer.data(), buffer.size());
        if (n < 0) return errno;
        if (n == 0) return 0;
        AppendEntries(buffer.data(), static_cast<size_t>(n), listing);
    }
}

int ReadDirectoryChunk(int fd, DirectoryListing& listing, bool& end) {
    listing.Entries.clear();
    listing.Names.clear();
    end = false;
    alignas(8) char buffer[kChunkBufferSize];
    // Fill the buffer while room for a long name is left, so that a small directory
    // ends (the read that returns nothing) within one run.
    size_t used = 0;
    int error = 0;
    while (kChunkBufferSize - used >= 1024) {
        long n = ReadRecords(fd, buffer + used, kChunkBufferSize - used);
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0) {
            end = true;
            break;
        }
        used += static_cast<size_t>(n);
    }
    // What was read before an error is kept, as the entries before it are real.
    AppendEntries(buffer, used, listing);
    return error;
}

int ReadEntryFacts(int dirFd, const char* name, unsigned needs, EntryFacts& facts) {
    struct statx sx;
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, StatxMask(needs), &sx) != 0) return errno;
    FillFacts(sx, facts);
    return 0;
}

int ReadOpenFileFacts(int fd, unsigned needs, EntryFacts& facts) {
    struct statx sx;
    if (statx(fd, "", AT_EMPTY_PATH, StatxMask(needs), &sx) != 0) return errno;
    FillFacts(sx, facts);
    return 0;
}

}  // namespace quillory
