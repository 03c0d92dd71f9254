// Mounted file systems: which one holds a path, its type, label and server.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quillory {

struct MountEntry {
    dev_t Device = 0;
    std::string MountPoint;  // unescaped
    std::string FsType;
    std::string Source;
};

struct VolumeFacts {
    std::string MountPoint;  // "/" when nothing better is known
    std::string FsType;      // "ext4", "nfs4"; empty when unknown
    std::string Label;       // empty when the device has none
    std::string Source;
    bool IsNetwork = false;
    bool IsPseudo = false;
};

class MountTable {
public:
    // Reads /proc/self/mountinfo.
    static MountTable Load();
    static MountTable Parse(const std::string& mountinfoText);

    // By device number first, then by the longest mount-point prefix of path.
    const MountEntry* Find(dev_t device, const std::string& path) const;
    const MountEntry* FindByDevice(dev_t device) const;
    const std::vector<MountEntry>& Entries() const { return entries_; }

private:
    std::vector<MountEntry> entries_;
};

// Facts of the volume that holds path (which must exist for the device lookup).
VolumeFacts QueryVolume(const std::string& path);

bool IsNetworkFsType(const std::string& fsType);
bool IsPseudoFsType(const std::string& fsType);
// File systems that store no owners: vfat, msdos, exfat, iso9660, udf.
bool FsTypeStoresOwners(const std::string& fsType);
// "server:/export" and "//server/share" give "server"; anything else "".
std::string ServerOfMountSource(const std::string& source);
// True when path is the mount point of the file system that holds it.
bool IsMountPoint(const std::string& path);
// Label of a block device from /dev/disk/by-label; empty when none.
std::string LabelOfDevice(const std::string& devicePath);

}  // namespace quillory
