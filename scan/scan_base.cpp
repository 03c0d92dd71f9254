/*
 * Holds the state every scanner shares. The constructor only stores the settings, and Scan runs
 * once: it resets the statistics, reads the volume facts of the base, then hands over to the
 * kind's own Gather. Owner look-ups widen the owner column as they go, and number widths count
 * digits plus thousands separators.
 */
#include "scan/scan_base.h"

#include <algorithm>
#include <utility>

#include "core/text_cells.h"

namespace quillory {

ScanBase::ScanBase(ReportContext& context, std::string baseDirectory, bool outputOwner)
    : context_(context),
      baseDirectory_(std::move(baseDirectory)),
      outputOwner_(outputOwner),
      links_(context.Options.General.CountHardLinks),
      owners_(context.Options.General.ExtendedOwnerProcessing) {}

void ScanBase::Scan() {
    // Later calls return at once, so the statistics and the items Gather produced are never reset
    // or walked twice.
    if (scanned_) return;
    scanned_ = true;
    // The volume is settled before Gather because ownersWanted_ is set only there, and OwnerOf
    // returns empty text until it is.
    SettleVolume();
    Gather();
}

void ScanBase::SettleVolume() {
    ScanStatistics& stats = context_.Statistics;
    stats = ScanStatistics{};
    context_.Control.EntriesSeen.store(0);

    mounts_ = MountTable::Load();
    VolumeFacts volume = QueryVolume(baseDirectory_);
    fileSystemName_ = volume.FsType;
    volumeSource_ = volume.Source;
    // An empty label is shown as a placeholder text, so the label column is never blank.
    volumeLabel_ = volume.Label.empty() ? "(no volume label)" : volume.Label;
    isVolumeRoot_ = IsMountPoint(baseDirectory_);
    // On a network volume the computer shown is the server named in the mount's source; otherwise
    // it is the run's own computer name.
    stats.VolumeComputerName = volume.IsNetwork ? ServerOfMountSource(volume.Source) : context_.Run.ComputerName;
    stats.ComputerNameWidth = TextCells(stats.VolumeComputerName);
    // Owners are looked up only when the column was asked for and the file system keeps owners.
    ownersWanted_ = outputOwner_ && FsTypeStoresOwners(fileSystemName_);
}

std::string ScanBase::OwnerOf(int dirFd, const char* name, uid_t uid) {
    if (!ownersWanted_) return {};
    std::string owner = owners_.OwnerOf(dirFd, name, uid);
    ScanStatistics& stats = context_.Statistics;
    // The column's width grows to the widest owner text returned so far.
    stats.OwnerWidth = std::max(stats.OwnerWidth, TextCells(owner));
    return owner;
}

double ScanBase::CompressionRatio(uint64_t size, uint64_t compressed) {
    // Allocated space at or above the size saved nothing (small files in large
    // blocks, or compression the file system does not show in st_blocks).
    if (size == 0 || compressed >= size) return 0.0;
    // For example, size 1000 with 250 allocated gives (1000 - 250) / 1000 * 100 = 75.0.
    return (static_cast<double>(static_cast<int64_t>(size)) - static_cast<double>(static_cast<int64_t>(compressed))) /
           static_cast<double>(static_cast<int64_t>(size)) * 100.0;
}

void ScanBase::RecordSearchStart() { context_.Statistics.SearchStartTime = context_.Control.Now(); }
void ScanBase::RecordSortStart() { context_.Statistics.SortStartTime = context_.Control.Now(); }
void ScanBase::RecordSortEnd() { context_.Statistics.SortEndTime = context_.Control.Now(); }

size_t ScanBase::NumberWidth(uint64_t value) const { return FormattedWidth(context_.Run.ThousandsSeparator, value); }

size_t FormattedWidth(const std::string& thousandsSeparator, uint64_t value) {
    size_t digits = 1;
    // For example, 1234567 has 7 digits and (7 - 1) / 3 = 2 separators, so a one-cell "," gives 9;
    // a value of 0 counts as 1 digit.
    for (uint64_t v = value; v >= 10; v /= 10) ++digits;
    return digits + (digits - 1) / 3 * TextCells(thousandsSeparator);
}

}  // namespace quillory
