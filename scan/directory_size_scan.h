// Space taken per directory: one item for the base directory and one per top-level
// subdirectory totalling its whole subtree (summary), or one per directory of the
// tree totalling only its own files (detailed).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/report_options.h"
#include "platform/directory_listing.h"
#include "scan/history_collector.h"
#include "scan/scan_base.h"

namespace quillory {

struct DirectoryItem {
    uint64_t TotalSize = 0;
    uint64_t TotalCompressedSize = 0;
    uint64_t FileCount = 0;
    double FilesPercent = 0;
    double SizePercent = 0;
    FileTime DateCreated = kUnknownFileTime;
    FileTime DateModified = kUnknownFileTime;
    FileTime DateAccessed = kUnknownFileTime;
    uint32_t Depth = 0;
    std::string Path;
    std::string Name;
    std::string Owner;
};

class DirectorySizeScan : public ScanBase, private TreeWalkClient {
public:
    explicit DirectorySizeScan(ReportContext& context);

    int64_t GetItemCount() const { return static_cast<int64_t>(items_.size()); }
    uint64_t GetTotalFiles() const { return totalFiles_; }
    // Files and size per owner, by name; empty unless owner totals were asked for.
    const std::vector<RecordedOwner>& GetOwnerTotals() const { return recorded_.Owners; }
    const DirectoryItem& Item(int64_t i) const { return items_[i]; }
    double GetItemCompressionRatio(int64_t i) const {
        return CompressionRatio(items_[i].TotalSize, items_[i].TotalCompressedSize);
    }

private:
    void OnDirectoryStart(const WalkDirectory& dir) override;
    void OnDirectoryEnd(const WalkDirectory& dir) override;
    void OnFile(const WalkDirectory& dir, const WalkEntry& entry) override;
    bool OnDirectory(const WalkDirectory& dir, const WalkEntry& entry) override;
    bool WalksSubdirectories() const override { return true; }
    // Directories show their birth time; files share the one read of facts.
    unsigned FactsNeeded() const override { return kNeedBirthTime; }
    void AddBaseItem();
    void ComputeWidthsAndPercentages();

    const DirectorySizeOptions& options_;
    bool detailed_;
    std::vector<DirectoryItem> items_;
    // What the history keeps of the scan; gathered only when it is recorded or the
    // owner totals are shown.
    std::unique_ptr<HistoryCollector> collector_;
    RecordedScan recorded_;
    std::vector<size_t> itemStack_;  // item counted into, per level being listed
    size_t nextItem_ = 0;            // item of the directory about to be entered
    uint64_t totalFiles_ = 0;
};

}  // namespace quillory
