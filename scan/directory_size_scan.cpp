#include "scan/directory_size_scan.h"

#include <fcntl.h>

#include <algorithm>

#include "platform/directory_listing.h"
#include "scan/history_access.h"
#include "scan/sorting.h"

namespace quillory {

DirectorySizeScan::DirectorySizeScan(ReportContext& context)
    : ScanBase(context, context.Options.DirectorySize.BaseDirectory, context.Options.DirectorySize.OutputOwner),
      options_(context.Options.DirectorySize),
      detailed_(options_.ReportType != DirectoryReportType::Summary) {
    items_.reserve(2000);
    const GeneralOptions& general = context.Options.General;
    if (general.RecordHistory || options_.OwnerTotals)
        collector_ = std::make_unique<HistoryCollector>(options_.BaseDirectory, kDefaultRecordingThreshold);
    AddBaseItem();
    RecordSearchStart();
    outcome_ = WalkTree(options_.BaseDirectory, *this, mounts_, context_);
    if (collector_) {
        recorded_ = collector_->Finish(context.Run.ComputerName, context.Control.Now());
        collector_.reset();
        // A walk stopped by Esc saw only part of the tree: it must not become the
        // scan that a Growth report compares with.
        if (general.RecordHistory && !outcome_.Cancelled) historyProblem_ = RecordInHistory(general, recorded_);
        std::sort(recorded_.Owners.begin(), recorded_.Owners.end(),
                  [](const RecordedOwner& a, const RecordedOwner& b) {
                      return a.Size != b.Size ? a.Size > b.Size : a.Owner < b.Owner;
                  });
    }
    ComputeWidthsAndPercentages();
    RecordSortStart();
    if (items_.size() > 1 && options_.SortBy == DirectorySortKey::Name)
        std::sort(items_.begin(), items_.end(), [](const DirectoryItem& a, const DirectoryItem& b) {
            return CiCompare(a.Path, b.Path) < 0;
        });
    RecordSortEnd();
}

void DirectorySizeScan::AddBaseItem() {
    DirectoryItem& base = items_.emplace_back();
    base.Path = options_.BaseDirectory;
    EntryFacts facts;
    bool known = ReadEntryFacts(AT_FDCWD, base.Path.c_str(), kNeedBirthTime, facts) == 0;
    // A volume root reports no times of its own.
    if (known && !isVolumeRoot_) {
        base.DateCreated = facts.DateCreated;
        base.DateModified = facts.DateModified;
        base.DateAccessed = facts.DateAccessed;
    }
    if (known && OwnersWanted()) base.Owner = OwnerOf(AT_FDCWD, base.Path.c_str(), facts.Uid);
}

void DirectorySizeScan::OnDirectoryStart(const WalkDirectory& dir) {
    itemStack_.push_back(dir.Depth == 0 ? 0 : nextItem_);
    if (collector_) collector_->EnterDirectory(dir.Text);
}

void DirectorySizeScan::OnDirectoryEnd(const WalkDirectory&) {
    itemStack_.pop_back();
    if (collector_) collector_->LeaveDirectory();
}

void DirectorySizeScan::OnFile(const WalkDirectory& dir, const WalkEntry& entry) {
    EntryFacts facts;
    if (FactsOf(dir, entry, kNeedBasics, facts) != 0) return;
    if (collector_) collector_->AddFile(entry.Name, facts);
    uint64_t compressed = facts.Compressed ? facts.AllocatedSize : facts.Size;
    DirectoryItem& item = items_[itemStack_.back()];
    item.TotalSize += facts.Size;
    item.TotalCompressedSize += compressed;
    ++item.FileCount;
    totalSize_ += facts.Size;
    totalCompressedSize_ += compressed;
    ++totalFiles_;
}

bool DirectorySizeScan::OnDirectory(const WalkDirectory& dir, const WalkEntry& entry) {
    if (!detailed_ && dir.Depth > 0) {
        // Below the top level the whole subtree counts into its top-level item.
        nextItem_ = itemStack_.back();
        return true;
    }
    DirectoryItem item;
    EntryFacts facts;
    bool known = FactsOf(dir, entry, kNeedBirthTime, facts) == 0;
    if (known) {
        item.DateCreated = facts.DateCreated;
        item.DateModified = facts.DateModified;
        item.DateAccessed = facts.DateAccessed;
        if (OwnersWanted()) item.Owner = OwnerOf(dir.Fd, entry.Name.data(), facts.Uid);
    }
    item.Depth = dir.Depth + 1;
    item.Path = JoinPath(dir.Text, entry.Name);
    item.Name = std::string(entry.Name);
    nextItem_ = items_.size();
    items_.push_back(std::move(item));
    return true;
}

void DirectorySizeScan::ComputeWidthsAndPercentages() {
    uint64_t maxCount = 0, maxSize = 0, maxCompressed = 0;
    for (const DirectoryItem& item : items_) {
        maxCount = std::max(maxCount, item.FileCount);
        maxSize = std::max(maxSize, item.TotalSize);
        maxCompressed = std::max(maxCompressed, item.TotalCompressedSize);
    }
    ScanStatistics& stats = context_.Statistics;
    stats.FileCountWidth = NumberWidth(maxCount);
    stats.SizeWidth = NumberWidth(maxSize);
    stats.CompressedSizeWidth = NumberWidth(maxCompressed);
    if (!options_.OutputPercentages) return;
    for (DirectoryItem& item : items_) {
        if (totalFiles_ != 0) item.FilesPercent = double(item.FileCount) / double(totalFiles_) * 100.0;
        if (totalSize_ > 0) item.SizePercent = double(item.TotalSize) / double(totalSize_) * 100.0;
    }
}

}  // namespace quillory
