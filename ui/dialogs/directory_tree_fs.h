// What the directory tree reads from the system: the volumes of its top level and
// the subdirectories of one directory. Plain C++ and POSIX, so that it works (and
// is tested) without a display.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/volumes.h"

namespace quillory::ui {

enum class VolumeKind { Fixed, Removable, Optical, Network, RamDisk };

struct TopLevelVolume {
    std::string Path;  // "/", the home directory, or a mount point
    VolumeKind Kind = VolumeKind::Fixed;
};

// Network by file-system type, RAM for tmpfs and ramfs, optical for iso9660, udf
// or an "sr" device, removable when sysfs says so of the block device (or of the
// disk that holds the partition); fixed otherwise.
VolumeKind KindOfMount(const MountEntry& mount, const std::string& sysRoot = "/sys");

// "/" first, then home, then every removable, optical, network or RAM mount below
// /media, /mnt, /run/media or home (sorted by path), then the locations GVfs has
// mounted (gvfsLocations, already sorted). Pseudo file systems never appear.
std::vector<TopLevelVolume> TopLevelVolumes(const MountTable& mounts, const std::string& home,
                                            const std::function<VolumeKind(const MountEntry&)>& kindOf,
                                            const std::vector<std::string>& gvfsLocations);
// The same from the running system.
std::vector<TopLevelVolume> SystemTopLevelVolumes();

// What tells one medium from another in the same drive: the file system's UUID,
// else its device number. Empty when nothing is mounted at mountPoint.
std::optional<std::string> VolumeSerial(const std::string& mountPoint);

// The directory itself (not a link to one) exists.
bool IsDirectoryPath(const std::string& path);
// Reads path only as far as its first subdirectory ("." and ".." do not count,
// hidden ones do, a link to a directory does not).
bool HasSubdirectory(const std::string& path);
// Names of the subdirectories of path in directory order; empty when it cannot
// be read.
std::optional<std::vector<std::string>> ListSubdirectories(const std::string& path);
// parent + "/" + name, without doubling a trailing "/".
std::string JoinTreePath(const std::string& parent, const std::string& name);

}  // namespace quillory::ui
