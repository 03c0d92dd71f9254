/*
 * Checks three things: the parsing of mount tables in the /proc/self/mountinfo line format, the
 * lookup of the mount that holds a given device and path, and the helpers that classify file
 * system types and take a server name from a mount source. The parsing and lookup tests share one
 * fixed table text that includes escaped names, malformed lines and a mount stacked on another.
 * The last test queries the live system, so it needs / and /proc to be mounted and /tmp to be
 * writable.
 */
#include "platform/volumes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quillory {
namespace {

// Each line holds mount ID, parent ID, major:minor, root, mount point, options and optional tags,
// then a lone "-", the file system type, the source and the super options. Octal escapes stand for
// characters: \040 is a space, \134 a backslash and \011 a tab. The line with no fields, the one
// with device "x:1" and the one that stops after its type are all expected to be dropped. ID 27 is
// a second tmpfs mounted over /tmp, with ID 26 as its parent.
const char* const kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "23 22 8:1 /home/ann /mnt/bind\\040dir rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "24 22 0:40 / /mnt/nfs rw,relatime master:2 shared:3 - nfs4 server:/export rw,vers=4.2\n"
    "25 22 8:17 / /media/My\\040Disk rw,nosuid - vfat /dev/sdb1 rw\n"
    "26 22 0:42 / /tmp rw - tmpfs tmpfs rw\n"
    "27 26 0:43 / /tmp rw - tmpfs tmpfs rw,size=1k\n"
    "this line is not a mount\n"
    "28 22 x:1 / /bad rw - ext4 /dev/sdc rw\n"
    "29 22 0:44 / /short rw - ext4\n"
    "30 22 0:45 / /odd\\134name\\011tab rw - fuse.sshfs ann@host:/home\\040dir rw";

TEST(MountTable, ParsesMountInfoLines) {
    MountTable table = MountTable::Parse(kMountInfo);
    // Seven of the ten lines survive (IDs 22 to 27 and 30), kept in input order, so index 6 is the
    // sshfs line.
    ASSERT_EQ(table.Entries().size(), 7u);

    // Index 1 is the bind mount: it shares device 8:1 with the root mount and has an escaped space
    // in its mount point.
    const MountEntry& bind = table.Entries()[1];
    EXPECT_EQ(bind.Device, makedev(8, 1));
    EXPECT_EQ(bind.MountPoint, "/mnt/bind dir");
    EXPECT_EQ(bind.FsType, "ext4");
    EXPECT_EQ(bind.Source, "/dev/sda1");

    const MountEntry& nfs = table.Entries()[2];
    EXPECT_EQ(nfs.Device, makedev(0, 40));
    EXPECT_EQ(nfs.FsType, "nfs4");
    EXPECT_EQ(nfs.Source, "server:/export");

    EXPECT_EQ(table.Entries()[3].MountPoint, "/media/My Disk");
    const MountEntry& odd = table.Entries()[6];
    // Escapes are decoded in the source field as well as in the mount point.
    EXPECT_EQ(odd.MountPoint, "/odd\\name\ttab");
    EXPECT_EQ(odd.FsType, "fuse.sshfs");
    EXPECT_EQ(odd.Source, "ann@host:/home dir");
}

TEST(MountTable, FindsTheMountThatHoldsAPath) {
    MountTable table = MountTable::Parse(kMountInfo);
    // The device is what stat would report for the path, and the expected mount point is compared
    // as a string.
    struct Case {
        const char* what;
        dev_t device;
        const char* path;
        const char* mountPoint;  // nullptr: nothing found
    };
    // Worked rules: when the device is known, the match is its mount whose mount point is a
    // whole-component prefix of the path. Otherwise it falls back to that device's root mount "/",
    // as with "/mnt/bind dirt" or a relative path. When the device is unknown, the longest
    // mount-point prefix over all entries wins, and for two equal mount points the later line
    // wins. An unknown device with a relative path finds nothing.
    const Case cases[] = {
        {"device shared by a bind mount: the one leading to the path", makedev(8, 1),
         "/mnt/bind dir/notes", "/mnt/bind dir"},
        {"the bind mount's own directory", makedev(8, 1), "/mnt/bind dir", "/mnt/bind dir"},
        {"same device elsewhere: the root mount", makedev(8, 1), "/etc/passwd", "/"},
        {"a name that only starts like a mount point", makedev(8, 1), "/mnt/bind dirt", "/"},
        {"device found, path leads to none of its mounts", makedev(8, 1), "relative/path", "/"},
        {"unknown device: longest mount-point prefix", makedev(0, 99), "/mnt/nfs/a/b",
         "/mnt/nfs"},
        {"unknown device on a hidden mount: the later one wins", makedev(0, 99), "/tmp/x",
         "/tmp"},
        {"unknown device, relative path", makedev(0, 99), "relative", nullptr},
    };
    for (const Case& c : cases) {
        const MountEntry* entry = table.Find(c.device, c.path);
        if (!c.mountPoint) {
            EXPECT_EQ(entry, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.what;
        EXPECT_EQ(entry->MountPoint, c.mountPoint) << c.what;
    }
    // The two mounts on /tmp: by device each is found, by path the upper one.
    EXPECT_EQ(table.Find(makedev(0, 42), "/tmp/x")->Device, makedev(0, 42));
    // Device 0:43 belongs to ID 27, the later line mounted on top of /tmp. Device 0:42 is still
    // found by its own device even though that mount is hidden.
    EXPECT_EQ(table.Find(makedev(0, 99), "/tmp/x")->Device, makedev(0, 43));
    // Both ID 22 and ID 23 have device 8:1, and the first entry in table order, the root mount, is
    // returned.
    ASSERT_NE(table.FindByDevice(makedev(8, 1)), nullptr);
    EXPECT_EQ(table.FindByDevice(makedev(8, 1))->MountPoint, "/");
    EXPECT_EQ(table.FindByDevice(makedev(0, 99)), nullptr);
}

// Sources of the form host:/path give the host. A "user@" prefix is dropped and square brackets
// around an IPv6 address are removed. "//server/share" gives the server only when a share part
// follows. An empty host, an unclosed bracket, a path after the colon that doesn't start with "/",
// or a source that starts with a single "/" all give "".
TEST(Volumes, ServerOfMountSource) {
    struct Case {
        const char* source;
        const char* server;
    };
    const Case cases[] = {
        {"server:/export", "server"},
        {"nas.example.org:/srv/data", "nas.example.org"},
        {"10.0.0.5:/", "10.0.0.5"},
        {"[fe80::1]:/export", "fe80::1"},
        {"ann@host:/home/ann", "host"},
        {"ann@[fe80::1]:/home/ann", "fe80::1"},
        {"host:/data[1]", "host"},
        {"[fe80::1/export", ""},
        {"@:/export", ""},
        {"//server/share", "server"},
        {"//server/share/sub", "server"},
        {"//server", ""},
        {"///share", ""},
        {"/dev/sda1", ""},
        {"tmpfs", ""},
        {"server:relative", ""},
        {":/export", ""},
        {"/dev/disk:/x", ""},
        {"", ""},
    };
    // The source is streamed into each failure message so a failing case can be identified.
    for (const Case& c : cases) EXPECT_EQ(ServerOfMountSource(c.source), c.server) << c.source;
}

// The network and pseudo sets don't overlap. Matching is exact and case sensitive: "NFS" and a
// bare "fuse" are in neither set, while "fuse.sshfs" is network. Only the FAT, exFAT and optical
// types are reported as not storing owners.
TEST(Volumes, FileSystemKinds) {
    for (const char* type : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "ceph",
                             "glusterfs", "9p", "afs"}) {
        EXPECT_TRUE(IsNetworkFsType(type)) << type;
        EXPECT_FALSE(IsPseudoFsType(type)) << type;
    }
    for (const char* type : {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2",
                             "securityfs", "debugfs", "tracefs", "bpf", "configfs", "fusectl",
                             "pstore", "mqueue", "hugetlbfs", "binfmt_misc", "autofs"}) {
        EXPECT_TRUE(IsPseudoFsType(type)) << type;
        EXPECT_FALSE(IsNetworkFsType(type)) << type;
    }
    for (const char* type : {"ext4", "btrfs", "xfs", "tmpfs", "vfat", "", "NFS", "fuse"}) {
        EXPECT_FALSE(IsNetworkFsType(type)) << type;
        EXPECT_FALSE(IsPseudoFsType(type)) << type;
    }
    for (const char* type : {"vfat", "msdos", "exfat", "iso9660", "udf"}) {
        EXPECT_FALSE(FsTypeStoresOwners(type)) << type;
    }
    for (const char* type : {"ext4", "btrfs", "xfs", "tmpfs", "ntfs3", "nfs4", "cifs"}) {
        EXPECT_TRUE(FsTypeStoresOwners(type)) << type;
    }
}

TEST(Volumes, QueriesTheRealSystem) {
    VolumeFacts root = QueryVolume("/");
    EXPECT_EQ(root.MountPoint, "/");
    EXPECT_FALSE(root.FsType.empty());
    EXPECT_FALSE(root.IsPseudo);

    // /proc/self is a symlink into /proc, and the query is expected to report the proc mount's
    // type.
    VolumeFacts proc = QueryVolume("/proc/self");
    EXPECT_EQ(proc.FsType, "proc");
    EXPECT_TRUE(proc.IsPseudo);

    EXPECT_TRUE(IsMountPoint("/"));
    EXPECT_TRUE(IsMountPoint("/proc"));
    // mkdtemp overwrites the XXXXXX in place, so afterwards pattern holds the created directory's
    // name.
    char pattern[] = "/tmp/quillory-volume-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    // A plain subdirectory is not a mount point, and a path that doesn't exist gives false rather
    // than failing.
    EXPECT_FALSE(IsMountPoint(dir + "/sub"));
    EXPECT_FALSE(IsMountPoint(dir + "/missing"));
    // A directory inside a volume is reported with the volume's facts.
    EXPECT_EQ(QueryVolume(dir + "/sub").MountPoint, QueryVolume(dir).MountPoint);
    std::filesystem::remove_all(dir);

    // An empty source and a source that is not a device path both give an empty label.
    EXPECT_EQ(LabelOfDevice(""), "");
    EXPECT_EQ(LabelOfDevice("tmpfs"), "");
}

}  // namespace
}  // namespace quillory
