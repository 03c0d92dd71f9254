/*
 * Answers the tree's questions about the running Linux system: which volumes to show at the top
 * level and of what kind, what medium a mount point holds now, and which subdirectories a
 * directory has. Volumes come from a MountTable and are filtered by where they are mounted. Kinds
 * come from the filesystem type or, for block devices, from the removable flag under sysfs.
 * Directory reads go through opendir and count only real directories, never symbolic links, so
 * listing, probing and IsDirectoryPath agree.
 */
#include "ui/dialogs/directory_tree_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

namespace quillory::ui {

namespace {

// realpath with a null buffer allocates its result, which is freed here; an empty string means the
// path could not be resolved.
std::string RealPathOf(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string result(resolved);
    free(resolved);
    return result;
}

// Reads the first non-blank character, and '1' means set. The function gives false, leaving flag
// untouched, when the file cannot be opened or is empty.
bool ReadFlagFile(const std::string& path, bool& flag) {
    std::ifstream in(path);
    char c = 0;
    if (!(in >> c)) return false;
    flag = c == '1';
    return true;
}

bool IsBelowOrAt(const std::string& path, const std::string& root) {
    // A prefix match at a '/' boundary: "/media/usb" is below "/media" but "/mediax" is not. With
    // root "/" only "/" itself matches, because the character after the prefix is never a '/', so
    // callers treat "/" separately.
    return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

bool IsStrictlyBelow(const std::string& path, const std::string& root) {
    // Root "/" is excluded outright.
    return path.size() > root.size() && IsBelowOrAt(path, root) && root != "/";
}

std::string HomeDirectory() {
    // An empty HOME is ignored and the password entry is used instead; the result is empty if
    // neither gives a directory.
    if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') return env;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
    return {};
}

// The mount that holds path, by the longest mount-point prefix.
const MountEntry* HoldingMount(const MountTable& mounts, const std::string& path) {
    const MountEntry* best = nullptr;
    for (const MountEntry& entry : mounts.Entries()) {
        // The root mount holds every path, hence its exception. The >= lets a later entry with the
        // same mount point replace an earlier one, as the later mount hides it.
        if (!IsBelowOrAt(path, entry.MountPoint) && entry.MountPoint != "/") continue;
        if (!best || entry.MountPoint.size() >= best->MountPoint.size()) best = &entry;
    }
    return best;
}

VolumeKind KindHolding(const MountTable& mounts, const std::string& path,
                       const std::function<VolumeKind(const MountEntry&)>& kindOf) {
    const MountEntry* mount = HoldingMount(mounts, path);
    // No holding mount, or a pseudo filesystem, counts as a fixed disk.
    if (!mount || IsPseudoFsType(mount->FsType)) return VolumeKind::Fixed;
    return kindOf(*mount);
}

// GVfs shows each location it mounted as a directory of its FUSE mount.
std::vector<std::string> GvfsLocations(const MountTable& mounts) {
    std::string runtime;
    if (const char* env = std::getenv("XDG_RUNTIME_DIR"); env != nullptr && *env != '\0') {
        runtime = env;
    } else {
        // Without XDG_RUNTIME_DIR, the /run/user/<uid> directory is assumed.
        runtime = "/run/user/" + std::to_string(getuid());
    }
    const std::string gvfs = JoinTreePath(runtime, "gvfs");
    const bool mounted = std::any_of(mounts.Entries().begin(), mounts.Entries().end(),
                                     [&](const MountEntry& entry) { return entry.MountPoint == gvfs; });
    std::vector<std::string> locations;
    // Locations are listed only when the gvfs directory itself is a mount point in the table.
    if (!mounted) return locations;
    if (auto names = ListSubdirectories(gvfs)) {
        for (const std::string& name : *names) locations.push_back(JoinTreePath(gvfs, name));
    }
    std::sort(locations.begin(), locations.end());
    return locations;
}

}  // namespace

VolumeKind KindOfMount(const MountEntry& mount, const std::string& sysRoot) {
    if (IsNetworkFsType(mount.FsType)) return VolumeKind::Network;
    if (mount.FsType == "tmpfs" || mount.FsType == "ramfs") return VolumeKind::RamDisk;
    if (mount.FsType == "iso9660" || mount.FsType == "udf") return VolumeKind::Optical;
    // A device whose major number is 0 is not looked up in sysfs and counts as fixed.
    if (major(mount.Device) == 0) return VolumeKind::Fixed;
    // The dev/block/MAJOR:MINOR entry under sysRoot resolves to the device's directory. For device
    // 8:1 this may end in ".../sda/sda1", which gives the name "sda1".
    const std::string block = sysRoot + "/dev/block/" + std::to_string(major(mount.Device)) + ":" +
                              std::to_string(minor(mount.Device));
    const std::string real = RealPathOf(block);
    if (real.empty()) return VolumeKind::Fixed;
    std::string name = real.substr(real.rfind('/') + 1);
    bool removable = false;
    // A whole disk has its own removable file and a partition does not, so for ".../sda/sda1" the
    // parent ".../sda" is read and the name becomes "sda". If neither file reads, the drive is
    // taken as not removable.
    if (!ReadFlagFile(block + "/removable", removable)) {
        // A partition: the disk above it knows.
        const std::string disk = real.substr(0, real.rfind('/'));
        name = disk.substr(disk.rfind('/') + 1);
        if (!ReadFlagFile(disk + "/removable", removable)) removable = false;
    }
    // Names starting with "sr", as Linux gives SCSI optical drives, count as optical whatever the
    // removable flag says.
    if (name.compare(0, 2, "sr") == 0) return VolumeKind::Optical;
    return removable ? VolumeKind::Removable : VolumeKind::Fixed;
}

std::vector<TopLevelVolume> TopLevelVolumes(const MountTable& mounts, const std::string& home,
                                            const std::function<VolumeKind(const MountEntry&)>& kindOf,
                                            const std::vector<std::string>& gvfsLocations) {
    std::vector<TopLevelVolume> volumes;
    // The root always comes first, then the home directory unless it is empty or the root itself;
    // each takes the kind of the mount that holds it.
    volumes.push_back({"/", KindHolding(mounts, "/", kindOf)});
    const bool homeListed = !home.empty() && home != "/";
    if (homeListed) volumes.push_back({home, KindHolding(mounts, home, kindOf)});

    // A later mount on the same directory hides the earlier one.
    std::map<std::string, const MountEntry*> visible;
    // Keyed by mount point, so only the last entry for a directory survives, and the map yields
    // mount points in byte order.
    for (const MountEntry& entry : mounts.Entries()) visible[entry.MountPoint] = &entry;
    for (const auto& [point, entry] : visible) {
        // Pseudo filesystems, the root and the home directory are skipped, because they are either
        // not shown or already listed.
        if (IsPseudoFsType(entry->FsType) || point == "/" || (homeListed && point == home)) continue;
        // Only mounts at or under /media, /mnt or /run/media, or strictly inside home, are shown.
        const bool placed = IsBelowOrAt(point, "/media") || IsBelowOrAt(point, "/mnt") ||
                            IsBelowOrAt(point, "/run/media") || (homeListed && IsStrictlyBelow(point, home));
        if (!placed) continue;
        const VolumeKind kind = kindOf(*entry);
        // A fixed disk mounted in those places is also left out, so after root and home only
        // removable, optical, network and RAM volumes are added.
        if (kind == VolumeKind::Fixed) continue;
        volumes.push_back({point, kind});
    }
    // GVfs locations come last, each as a network volume.
    for (const std::string& location : gvfsLocations) volumes.push_back({location, VolumeKind::Network});
    return volumes;
}

std::vector<TopLevelVolume> SystemTopLevelVolumes() {
    const MountTable mounts = MountTable::Load();
    return TopLevelVolumes(
        mounts, HomeDirectory(), [](const MountEntry& entry) { return KindOfMount(entry); },
        GvfsLocations(mounts));
}

std::optional<std::string> VolumeSerial(const std::string& mountPoint) {
    const MountTable mounts = MountTable::Load();
    const MountEntry* mount = nullptr;
    for (const MountEntry& entry : mounts.Entries()) {
        // There is no break, so the last entry for the mount point wins, matching the mount that
        // hides the others.
        if (entry.MountPoint == mountPoint) mount = &entry;
    }
    if (!mount) return std::nullopt;
    // Only a /dev/ source is resolved through symbolic links. Other sources leave source empty and
    // rely on the device-number test below.
    const std::string source = mount->Source.compare(0, 5, "/dev/") == 0 ? RealPathOf(mount->Source) : std::string();
    if (DIR* dir = opendir("/dev/disk/by-uuid")) {
        std::string uuid;
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            const std::string link = std::string("/dev/disk/by-uuid/") + entry->d_name;
            struct stat target;
            // A by-uuid link matches when it resolves to the same device node, or when it names a
            // block device with the mount's device number.
            const bool matches = (!source.empty() && RealPathOf(link) == source) ||
                                 (stat(link.c_str(), &target) == 0 && S_ISBLK(target.st_mode) &&
                                  target.st_rdev == mount->Device);
            if (matches) {
                uuid = entry->d_name;
                break;
            }
        }
        closedir(dir);
        // A filesystem UUID is preferred. Without one, the major:minor device number is returned,
        // so nullopt comes only from a mount point missing from the table.
        if (!uuid.empty()) return "uuid:" + uuid;
    }
    return "dev:" + std::to_string(major(mount->Device)) + ":" + std::to_string(minor(mount->Device));
}

bool IsDirectoryPath(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a symbolic link to a directory is not a directory here.
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

bool IsSubdirectoryEntry(DIR* dir, const dirent* entry) {
    const char* name = entry->d_name;
    // "." and ".." are never counted.
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) return false;
    if (entry->d_type == DT_DIR) return true;
    // Only DT_UNKNOWN needs a stat. It is done relative to the open directory and without
    // following links, so a DT_LNK entry or a link found by stat is never a subdirectory.
    if (entry->d_type != DT_UNKNOWN) return false;
    struct stat st;
    return fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool HasSubdirectory(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    // A directory that is unreadable or missing reports no subdirectory, which hides the expand
    // arrow.
    if (!dir) return false;
    bool found = false;
    // The loop stops at the first subdirectory, so a large directory is not read through.
    while (const dirent* entry = readdir(dir)) {
        if (IsSubdirectoryEntry(dir, entry)) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::optional<std::vector<std::string>> ListSubdirectories(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    // nullopt marks a failed open, unlike an empty vector, which means a readable directory with
    // no subdirectories; Populate keeps the arrow of a top-level item only for the former.
    if (!dir) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        if (IsSubdirectoryEntry(dir, entry)) names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

std::string JoinTreePath(const std::string& parent, const std::string& name) {
    // No slash is doubled: "/" and "usr" give "/usr", and "/mnt" and "x" give "/mnt/x".
    if (!parent.empty() && parent.back() == '/') return parent + name;
    return parent + "/" + name;
}

}  // namespace quillory::ui
