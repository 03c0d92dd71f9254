/*
 * Checks how file owners are named. FirstFullRightsAclEntry reads the raw value of a POSIX access
 * ACL and returns the first named user or group entry holding read, write and execute. OwnerLookup
 * turns ids into names and, when built with true, lets such an entry stand in for a root owner or
 * one without an account. AclXattr builds the ACL values, and the fixture sets them on a fresh
 * file with setxattr, skipping when that is refused.
 */
#include "platform/owners.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace quillory {
namespace {

// Tag values of the ACL entry kinds; only kUser and kGroup entries carry an id that is read.
constexpr uint16_t kUserObj = 0x01;
constexpr uint16_t kUser = 0x02;
constexpr uint16_t kGroupObj = 0x04;
constexpr uint16_t kGroup = 0x08;
constexpr uint16_t kMask = 0x10;
constexpr uint16_t kOther = 0x20;
// Id written into entries that name no one.
constexpr uint32_t kNoId = 0xFFFFFFFF;

struct AclEntry {
    uint16_t Tag;
    uint16_t Perm;
    uint32_t Id;
};

// Appends the lowest byte first: 0x12345678 with 4 bytes gives 78 56 34 12.
void PutLe(std::vector<unsigned char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The system.posix_acl_access value as the kernel stores it.
std::vector<unsigned char> AclXattr(std::initializer_list<AclEntry> entries,
                                    uint32_t version = 2) {
    // A 4-byte version, then 8 bytes per entry (tag, permissions, id), with nothing between; two
    // entries make 4 + 16 = 20 bytes.
    std::vector<unsigned char> out;
    PutLe(out, version, 4);
    for (const AclEntry& e : entries) {
        PutLe(out, e.Tag, 2);
        PutLe(out, e.Perm, 2);
        PutLe(out, e.Id, 4);
    }
    return out;
}

TEST(OwnerAcl, FindsTheFirstNamedEntryWithFullRights) {
    // isGroup -1 means no entry qualifies and id is then not checked; 0 means a named user, 1 a
    // named group.
    struct Case {
        const char* what;
        std::vector<unsigned char> value;
        int isGroup;
        unsigned id;
    };
    // Permission 7 is rwx; 6, 5 and 3 each lack one bit and are passed over, while 0xF holds all
    // three and passes. A version other than 2, or a value cut inside an entry, gives no entry.
    const Case cases[] = {
        {"named user with rwx",
         AclXattr({{kUserObj, 7, kNoId}, {kUser, 7, 1000}, {kGroupObj, 5, kNoId},
                   {kMask, 7, kNoId}, {kOther, 5, kNoId}}),
         0, 1000},
        {"named group with rwx",
         AclXattr({{kUserObj, 7, kNoId}, {kGroupObj, 5, kNoId}, {kGroup, 7, 50},
                   {kMask, 7, kNoId}, {kOther, 0, kNoId}}),
         1, 50},
        {"entries without all of rwx passed over",
         AclXattr({{kUser, 6, 1001}, {kUser, 5, 1002}, {kUser, 3, 1003}, {kGroup, 7, 60}}), 1,
         60},
        {"first qualifying entry wins", AclXattr({{kUser, 7, 1001}, {kUser, 7, 1002}}), 0, 1001},
        {"extra permission bits do not matter", AclXattr({{kUser, 0xF, 7}}), 0, 7},
        {"owner, owning group, mask and other never chosen",
         AclXattr({{kUserObj, 7, kNoId}, {kGroupObj, 7, kNoId}, {kMask, 7, kNoId},
                   {kOther, 7, kNoId}}),
         -1, 0},
        {"large ids read little endian", AclXattr({{kGroup, 7, 0x12345678}}), 1, 0x12345678},
        {"header only", AclXattr({}), -1, 0},
        {"wrong version", AclXattr({{kUser, 7, 1000}}, 1), -1, 0},
        {"truncated entry", [] {
             auto v = AclXattr({{kUser, 7, 1000}});
             v.pop_back();
             return v;
         }(),
         -1, 0},
        {"shorter than the header", {2, 0}, -1, 0},
    };
    for (const Case& c : cases) {
        AclFullRightsEntry entry = FirstFullRightsAclEntry(c.value.data(), c.value.size());
        EXPECT_EQ(entry.IsGroup, c.isGroup) << c.what;
        if (c.isGroup >= 0) {
            EXPECT_EQ(entry.Id, c.id) << c.what;
        }
    }
    // A null pointer with length 0 gives no entry, like an empty value.
    EXPECT_EQ(FirstFullRightsAclEntry(nullptr, 0).IsGroup, -1);
}

TEST(OwnerLookup, NamesAccountsAndMarksUnknownOnes) {
    OwnerLookup lookup(false);
    EXPECT_EQ(lookup.UserName(0), "root");
    // An id without an account comes back as "(deleted)" for users but as its own number for
    // groups.
    EXPECT_EQ(lookup.UserName(4000000), "(deleted)");
    EXPECT_EQ(lookup.GroupName(4000000), "4000000");
    // Only a non-empty name is required of group 0, since that name differs between systems.
    EXPECT_FALSE(lookup.GroupName(0).empty());
    // Cached answers are the same answers.
    EXPECT_EQ(lookup.UserName(0), "root");
    EXPECT_EQ(lookup.UserName(4000000), "(deleted)");
}

class OwnerOfTest : public testing::Test {
protected:
    // Each test gets a fresh folder holding "file" and "link", a relative symbolic link to it,
    // plus dirFd_ on the folder for names given relative to it.
    void SetUp() override {
        char pattern[] = "/tmp/quillory-owner-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        int fd = open((dir_ + "/file").c_str(), O_CREAT | O_WRONLY, 0640);
        ASSERT_GE(fd, 0);
        close(fd);
        ASSERT_EQ(symlink("file", (dir_ + "/link").c_str()), 0);
        dirFd_ = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(dirFd_, 0);
    }
    void TearDown() override {
        // An assertion in SetUp can stop it before dirFd_ is opened, leaving it at -1.
        if (dirFd_ >= 0) close(dirFd_);
        std::filesystem::remove_all(dir_);
    }
    // False when the file system or the user namespace refuses the ACL.
    bool SetAcl(const std::vector<unsigned char>& value) {
        return setxattr((dir_ + "/file").c_str(), "system.posix_acl_access", value.data(),
                        value.size(), 0) == 0;
    }

    std::string dir_;
    int dirFd_ = -1;
};

TEST_F(OwnerOfTest, WithoutAnAclKeepsTheOwner) {
    OwnerLookup extended(true);
    EXPECT_EQ(extended.OwnerOf(dirFd_, "file", 0), "root");
    EXPECT_EQ(extended.OwnerOf(dirFd_, "file", 4000000), "(deleted)");
    // A name that does not exist has no ACL to read, and the given owner is named as usual.
    EXPECT_EQ(extended.OwnerOf(dirFd_, "missing", 0), "root");
}

// A group other than root's own that has a name, so that the ACL's answer
// differs from the owner's; 0 when the group database has none.
gid_t SomeNamedGroup(OwnerLookup& lookup) {
    // Scans ids 1 to 999; GroupName falls back to the number as text, so any other answer is a
    // real name.
    for (gid_t gid = 1; gid < 1000; ++gid) {
        if (lookup.GroupName(gid) != std::to_string(gid) && lookup.GroupName(gid) != "root") {
            return gid;
        }
    }
    return 0;
}

TEST_F(OwnerOfTest, ExtendedStageNamesTheFullRightsAccount) {
    OwnerLookup extended(true);
    gid_t group = SomeNamedGroup(extended);
    if (group == 0) GTEST_SKIP() << "no named group besides root";
    // The uid argument stands for the owner stat reported; the ACL is the file's.
    // The named user 4000000 has no account and is passed over; user 0 lacks "w".
    if (!SetAcl(AclXattr({{kUserObj, 6, kNoId},
                          {kUser, 5, 0},
                          {kUser, 7, 4000000},
                          {kGroupObj, 4, kNoId},
                          {kGroup, 7, group},
                          {kMask, 7, kNoId},
                          {kOther, 4, kNoId}}))) {
        GTEST_SKIP() << "no POSIX ACLs here";
    }
    const std::string groupName = extended.GroupName(group);
    // Both the root owner and an owner without an account give way to the group named in the ACL.
    EXPECT_EQ(extended.OwnerOf(dirFd_, "file", 0), groupName);
    EXPECT_EQ(extended.OwnerOf(dirFd_, "file", 4000000), groupName);
    // A symbolic link is looked at itself: it has no ACL.
    EXPECT_EQ(extended.OwnerOf(dirFd_, "link", 0), "root");
    // A full path needs no directory descriptor.
    EXPECT_EQ(extended.OwnerOf(AT_FDCWD, (dir_ + "/file").c_str(), 0), groupName);
    // An absolute name gives the same answer whether the directory descriptor is AT_FDCWD or
    // dirFd_.
    EXPECT_EQ(extended.OwnerOf(dirFd_, (dir_ + "/file").c_str(), 0), groupName);

    // Without the extended stage the same ACL changes nothing.
    OwnerLookup plain(false);
    EXPECT_EQ(plain.OwnerOf(dirFd_, "file", 0), "root");
    EXPECT_EQ(plain.OwnerOf(dirFd_, "file", 4000000), "(deleted)");
}

TEST_F(OwnerOfTest, ExtendedStageKeepsAnyOtherOwner) {
    OwnerLookup extended(true);
    gid_t group = SomeNamedGroup(extended);
    if (group == 0) GTEST_SKIP() << "no named group besides root";
    if (!SetAcl(AclXattr({{kUserObj, 6, kNoId},
                          {kGroupObj, 4, kNoId},
                          {kGroup, 7, group},
                          {kMask, 7, kNoId},
                          {kOther, 4, kNoId}}))) {
        GTEST_SKIP() << "no POSIX ACLs here";
    }
    // Takes the first uid below 1000 that has an account; the loop stops once other is set.
    uid_t other = 0;
    for (uid_t uid = 1; uid < 1000 && other == 0; ++uid) {
        if (extended.UserName(uid) != "(deleted)") other = uid;
    }
    if (other == 0) GTEST_SKIP() << "no account besides root";
    // An owner with a real account other than root is named as it is, even though the ACL gives a
    // group full rights.
    EXPECT_EQ(extended.OwnerOf(dirFd_, "file", other), extended.UserName(other));
}

TEST_F(OwnerOfTest, ExtendedStageWithoutAQualifyingEntryKeepsTheOwner) {
    // Full rights only for the owning user and group, and read-only named entries.
    if (!SetAcl(AclXattr({{kUserObj, 7, kNoId},
                          {kUser, 4, 0},
                          {kGroupObj, 7, kNoId},
                          {kGroup, 6, 0},
                          {kMask, 7, kNoId},
                          {kOther, 7, kNoId}}))) {
        GTEST_SKIP() << "no POSIX ACLs here";
    }
    OwnerLookup extended(true);
    // The owning user, owning group, mask and other hold rwx but are never chosen, and the named
    // entries fall short, so the owner stays.
    EXPECT_EQ(extended.OwnerOf(dirFd_, "file", 0), "root");
    EXPECT_EQ(extended.OwnerOf(dirFd_, "file", 4000000), "(deleted)");
}

}  // namespace
}  // namespace quillory
