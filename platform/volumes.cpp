#include "platform/volumes.h"
#include "platform/read_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace quillory {

namespace {

constexpr const char* kMountInfoPath = "/proc/self/mountinfo";
constexpr const char* kLabelDirectory = "/dev/disk/by-label";

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The kernel writes blanks, tabs, new lines and backslashes in mountinfo
// fields as "\" and three octal digits ("\040" for a blank).
std::string DecodeMountField(std::string_view field) {
    std::string result;
    result.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) &&
            IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
            result += static_cast<char>(((field[i + 1] - '0') << 6) |
                                        ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            result += field[i];
        }
    }
    return result;
}

// udev writes unsafe characters of a label link name as "\x" and two hex digits.
std::string DecodeLabelName(std::string_view name) {
    std::string result;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            HexValue(name[i + 2]) >= 0 && HexValue(name[i + 3]) >= 0) {
            result += static_cast<char>((HexValue(name[i + 2]) << 4) | HexValue(name[i + 3]));
            i += 3;
        } else {
            result += name[i];
        }
    }
    return result;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find(' ', at);
        if (end == std::string_view::npos) end = line.size();
        if (end > at) fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

bool ParseNumber(std::string_view text, unsigned& value) {
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

bool ParseMountLine(std::string_view line, MountEntry& entry) {
    std::vector<std::string_view> fields = SplitFields(line);
    // ID, parent ID, major:minor, root, mount point, options, optional fields,
    // "-", type, source, super options.
    if (fields.size() < 9) return false;
    std::string_view device = fields[2];
    size_t colon = device.find(':');
    unsigned major = 0;
    unsigned minor = 0;
    if (colon == std::string_view::npos || !ParseNumber(device.substr(0, colon), major) ||
        !ParseNumber(device.substr(colon + 1), minor)) {
        return false;
    }
    size_t separator = 6;
    while (separator < fields.size() && fields[separator] != "-") ++separator;
    if (separator + 2 >= fields.size()) return false;

    entry.Device = makedev(major, minor);
    entry.MountPoint = DecodeMountField(fields[4]);
    entry.FsType = DecodeMountField(fields[separator + 1]);
    entry.Source = DecodeMountField(fields[separator + 2]);
    return true;
}

// True when mountPoint is path itself or one of its parent directories.
bool IsPathPrefix(const std::string& mountPoint, const std::string& path) {
    if (mountPoint == "/") return !path.empty() && path.front() == '/';
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// Of several candidates the longest mount point wins; among equal ones the later
// entry, since a later mount on the same directory hides the earlier one.
const MountEntry* LongestPrefix(const std::vector<MountEntry>& entries, const std::string& path,
                                const dev_t* device) {
    const MountEntry* best = nullptr;
    for (const MountEntry& entry : entries) {
        if (device && entry.Device != *device) continue;
        if (!IsPathPrefix(entry.MountPoint, path)) continue;
        if (!best || entry.MountPoint.size() >= best->MountPoint.size()) best = &entry;
    }
    return best;
}

std::string RealPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string result(resolved);
    free(resolved);
    return result;
}


// Label whose link leads to the device at realDevice, or whose block device has
// the number deviceNumber (0: not known).
std::string LabelMatching(const std::string& realDevice, dev_t deviceNumber) {
    DIR* dir = opendir(kLabelDirectory);
    if (!dir) return {};
    std::string label;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::string link = std::string(kLabelDirectory) + "/" + entry->d_name;
        bool matches = !realDevice.empty() && RealPath(link) == realDevice;
        struct stat target;
        if (!matches && deviceNumber != 0 && stat(link.c_str(), &target) == 0 &&
            S_ISBLK(target.st_mode) && target.st_rdev == deviceNumber) {
            matches = true;
        }
        if (matches) {
            label = DecodeLabelName(entry->d_name);
            break;
        }
    }
    closedir(dir);
    return label;
}

}  // namespace

MountTable MountTable::Load() { return Parse(ReadWholeFile(kMountInfoPath)); }

MountTable MountTable::Parse(const std::string& mountinfoText) {
    MountTable table;
    std::string_view text = mountinfoText;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        MountEntry entry;
        if (ParseMountLine(line, entry)) table.entries_.push_back(std::move(entry));
    }
    return table;
}

const MountEntry* MountTable::Find(dev_t device, const std::string& path) const {
    // Bind mounts share a device: the one that holds path is the longest of them
    // that leads to it.
    if (const MountEntry* entry = LongestPrefix(entries_, path, &device)) return entry;
    if (const MountEntry* entry = FindByDevice(device)) return entry;
    // Files of a btrfs subvolume report a device of their own that mountinfo
    // does not show: the path decides.
    return LongestPrefix(entries_, path, nullptr);
}

const MountEntry* MountTable::FindByDevice(dev_t device) const {
    for (const MountEntry& entry : entries_) {
        if (entry.Device == device) return &entry;
    }
    return nullptr;
}

VolumeFacts QueryVolume(const std::string& path) {
    VolumeFacts facts;
    facts.MountPoint.assign(1, '/');  // (assigning "/" trips a false GCC 12 -Wrestrict)
    MountTable table = MountTable::Load();
    std::string real = RealPath(path);
    struct stat st;
    const MountEntry* mount = stat(path.c_str(), &st) == 0
                                  ? table.Find(st.st_dev, real)
                                  : LongestPrefix(table.Entries(), real, nullptr);
    if (!mount) return facts;

    facts.MountPoint = mount->MountPoint;
    facts.FsType = mount->FsType;
    facts.Source = mount->Source;
    facts.IsNetwork = IsNetworkFsType(mount->FsType);
    facts.IsPseudo = IsPseudoFsType(mount->FsType);
    if (!facts.IsNetwork && !facts.IsPseudo) {
        // The source may be a name that does not exist ("/dev/root"); the
        // device number still finds the label then.
        std::string label = LabelOfDevice(mount->Source);
        if (label.empty() && major(mount->Device) != 0) {
            label = LabelMatching({}, mount->Device);
        }
        facts.Label = label;
    }
    return facts;
}

bool IsNetworkFsType(const std::string& fsType) {
    for (const char* type : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "ceph",
                             "glusterfs", "9p", "afs"}) {
        if (fsType == type) return true;
    }
    return false;
}

bool IsPseudoFsType(const std::string& fsType) {
    for (const char* type : {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2",
                             "securityfs", "debugfs", "tracefs", "bpf", "configfs", "fusectl",
                             "pstore", "mqueue", "hugetlbfs", "binfmt_misc", "autofs"}) {
        if (fsType == type) return true;
    }
    return false;
}

bool FsTypeStoresOwners(const std::string& fsType) {
    for (const char* type : {"vfat", "msdos", "exfat", "iso9660", "udf"}) {
        if (fsType == type) return false;
    }
    return true;
}

std::string ServerOfMountSource(const std::string& source) {
    if (source.compare(0, 2, "//") == 0) {
        size_t slash = source.find('/', 2);
        if (slash == std::string::npos || slash == 2) return {};
        return source.substr(2, slash - 2);
    }
    // "server:/export"; an IPv6 address comes in brackets ("[fe80::1]:/export").
    size_t colon = source.find(':');
    size_t open = source.find('[');
    if (open != std::string::npos && open < colon) {
        size_t close = source.find(']', open);
        if (close == std::string::npos) return {};
        colon = source.find(':', close);
    }
    if (colon == std::string::npos || colon == 0 || source.compare(colon + 1, 1, "/") != 0) {
        return {};
    }
    std::string server = source.substr(0, colon);
    if (server.find('/') != std::string::npos) return {};
    // sshfs names the account too ("ann@host:/home"); the computer is the host.
    size_t at = server.rfind('@');
    if (at != std::string::npos) server.erase(0, at + 1);
    if (server.size() >= 2 && server.front() == '[' && server.back() == ']') {
        server = server.substr(1, server.size() - 2);
    }
    return server;
}

bool IsMountPoint(const std::string& path) {
    struct statx stx;
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &stx) != 0) return false;
    if (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) {
        return (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    }
    // Older kernels: a mount point is listed in the mount table, or it lies on
    // another device than its parent.
    std::string real = RealPath(path);
    if (real == "/") return true;
    MountTable table = MountTable::Load();
    for (const MountEntry& entry : table.Entries()) {
        if (entry.MountPoint == real) return true;
    }
    struct stat self;
    struct stat parent;
    if (stat(real.c_str(), &self) != 0 || stat((real + "/..").c_str(), &parent) != 0) {
        return false;
    }
    return self.st_dev != parent.st_dev;
}

std::string LabelOfDevice(const std::string& devicePath) {
    if (devicePath.empty() || devicePath.front() != '/') return {};
    struct stat device;
    dev_t number = 0;
    if (stat(devicePath.c_str(), &device) == 0 && S_ISBLK(device.st_mode)) {
        number = device.st_rdev;
    }
    return LabelMatching(RealPath(devicePath), number);
}

}  // namespace quillory
