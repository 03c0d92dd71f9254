// Owner names for the owner column, cached per scan.
#pragma once

#include <sys/types.h>

#include <string>
#include <unordered_map>

namespace quillory {

class OwnerLookup {
public:
    // extended: on "root" or "(deleted)", name the first named user or group of the
    // access ACL that holds read, write and execute.
    explicit OwnerLookup(bool extended) : extended_(extended) {}

    // The entry "name" inside the open directory dirFd, whose owner is uid. As with
    // openat, an absolute name or AT_FDCWD is taken as a path of its own.
    std::string OwnerOf(int dirFd, const char* name, uid_t uid);

    // User name of uid; "(deleted)" when no account has it.
    const std::string& UserName(uid_t uid);
    const std::string& GroupName(gid_t gid);

private:
    bool extended_;
    std::unordered_map<uid_t, std::string> users_;
    std::unordered_map<gid_t, std::string> groups_;
};

// Parses a system.posix_acl_access value; returns the first ACL_USER or ACL_GROUP
// entry with rwx as (isGroup, id), or isGroup=-1 when none.
struct AclFullRightsEntry {
    int IsGroup = -1;
    unsigned Id = 0;
};
AclFullRightsEntry FirstFullRightsAclEntry(const void* xattrValue, size_t size);

}  // namespace quillory
