#include "platform/owners.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace quillory {

namespace {

constexpr const char* kDeletedOwner = "(deleted)";

// Layout of the kernel's system.posix_acl_access value: a little-endian header
// word (version 2), then 8-byte entries {u16 tag, u16 perm, u32 id}.
constexpr uint32_t kAclXattrVersion = 2;
constexpr size_t kAclHeaderSize = 4;
constexpr size_t kAclEntrySize = 8;
constexpr uint16_t kAclUserTag = 0x02;
constexpr uint16_t kAclGroupTag = 0x08;
constexpr uint16_t kAclReadWriteExecute = 7;

uint16_t ReadLe16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadLe32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Every named user or group entry holding read, write and execute, in ACL order.
std::vector<AclFullRightsEntry> FullRightsAclEntries(const void* xattrValue, size_t size) {
    std::vector<AclFullRightsEntry> result;
    const auto* bytes = static_cast<const unsigned char*>(xattrValue);
    if (bytes == nullptr || size < kAclHeaderSize || ReadLe32(bytes) != kAclXattrVersion ||
        (size - kAclHeaderSize) % kAclEntrySize != 0) {
        return result;
    }
    for (size_t at = kAclHeaderSize; at < size; at += kAclEntrySize) {
        uint16_t tag = ReadLe16(bytes + at);
        uint16_t perm = ReadLe16(bytes + at + 2);
        if ((tag != kAclUserTag && tag != kAclGroupTag) ||
            (perm & kAclReadWriteExecute) != kAclReadWriteExecute) {
            continue;
        }
        AclFullRightsEntry entry;
        entry.IsGroup = tag == kAclGroupTag ? 1 : 0;
        entry.Id = ReadLe32(bytes + at + 4);
        result.push_back(entry);
    }
    return result;
}

std::vector<unsigned char> ReadAccessAcl(const std::string& path) {
    constexpr const char* kName = "system.posix_acl_access";
    std::vector<unsigned char> value;
    // The size may change between the two calls; a few tries settle it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ssize_t size = lgetxattr(path.c_str(), kName, nullptr, 0);
        if (size <= 0) return {};
        value.resize(static_cast<size_t>(size));
        ssize_t got = lgetxattr(path.c_str(), kName, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return value;
        }
        if (errno != ERANGE) return {};
    }
    return {};
}

const char* EntryName(const passwd& entry) { return entry.pw_name; }
const char* EntryName(const group& entry) { return entry.gr_name; }

size_t InitialBufferSize(int name) {
    long size = sysconf(name);
    return size > 0 ? static_cast<size_t>(size) : 1024;
}

// Calls getpwuid_r or getgrgid_r, growing the buffer until the entry fits.
// Returns 0 with found set, or the error that stopped the look-up.
template <typename Entry, typename Id, typename Lookup>
int LookUpEntry(Id id, Lookup lookup, int sizeName, std::string& name, bool& found) {
    constexpr size_t kLargestBuffer = 1 << 20;
    std::vector<char> buffer(InitialBufferSize(sizeName));
    for (;;) {
        Entry entry;
        Entry* result = nullptr;
        int rc = lookup(id, &entry, buffer.data(), buffer.size(), &result);
        if (rc == EINTR) continue;
        if (rc == ERANGE && buffer.size() < kLargestBuffer) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // glibc reports a missing entry as success without a result; other C
        // libraries use these codes for the same thing.
        if (rc == 0 || rc == ENOENT || rc == ESRCH || rc == EBADF || rc == EPERM) {
            found = rc == 0 && result != nullptr;
            if (found) name = EntryName(*result);
            return 0;
        }
        return rc;
    }
}

}  // namespace

AclFullRightsEntry FirstFullRightsAclEntry(const void* xattrValue, size_t size) {
    std::vector<AclFullRightsEntry> entries = FullRightsAclEntries(xattrValue, size);
    return entries.empty() ? AclFullRightsEntry{} : entries.front();
}

const std::string& OwnerLookup::UserName(uid_t uid) {
    auto it = users_.find(uid);
    if (it != users_.end()) return it->second;
    std::string name;
    bool found = false;
    if (LookUpEntry<passwd>(uid, getpwuid_r, _SC_GETPW_R_SIZE_MAX, name, found) != 0) {
        // The account database could not be asked, which is not the same as "no
        // such account": show nothing, and ask again for the next entry.
        static const std::string kUnknown;
        return kUnknown;
    }
    return users_.emplace(uid, found ? name : std::string(kDeletedOwner)).first->second;
}

const std::string& OwnerLookup::GroupName(gid_t gid) {
    auto it = groups_.find(gid);
    if (it != groups_.end()) return it->second;
    std::string name;
    bool found = false;
    LookUpEntry<group>(gid, getgrgid_r, _SC_GETGR_R_SIZE_MAX, name, found);
    return groups_.emplace(gid, found ? name : std::to_string(gid)).first->second;
}

std::string OwnerLookup::OwnerOf(int dirFd, const char* name, uid_t uid) {
    std::string owner = UserName(uid);
    if (!extended_ || !name || (owner != "root" && owner != kDeletedOwner)) return owner;

    // Through the directory's descriptor, so that paths longer than PATH_MAX work;
    // lgetxattr reads the entry itself, never what a symbolic link points to. As
    // with openat, an absolute name or AT_FDCWD needs no descriptor.
    std::string path = dirFd == AT_FDCWD || name[0] == '/'
                           ? std::string(name)
                           : "/proc/self/fd/" + std::to_string(dirFd) + "/" + name;
    std::vector<unsigned char> acl = ReadAccessAcl(path);
    for (const AclFullRightsEntry& entry : FullRightsAclEntries(acl.data(), acl.size())) {
        // Only entries that name an existing account qualify; an id without one
        // tells the reader no more than the owner does.
        if (entry.IsGroup) {
            const std::string& group = GroupName(entry.Id);
            if (group != std::to_string(entry.Id)) return group;
        } else {
            const std::string& user = UserName(entry.Id);
            if (!user.empty() && user != kDeletedOwner) return user;
        }
    }
    return owner;
}

}  // namespace quillory
