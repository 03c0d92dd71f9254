// Space taken per directory: one item for the base directory and one per top-level
// subdirectory totalling its whole subtree (summary), or one per directory of the
// tree totalling only its own files (detailed).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/report_options.h"
#include "platform/directory_listing.h"
#include "scan/history_collector.h"
#include "core/pod_array.h"
#include "scan/scan_base.h"

namespace quillory {

// One directory's record. Its path is its parent's path and its name, so no item
// keeps a text of its own: names live once in the scan's name buffer.
struct DirectoryItem {
    uint64_t TotalSize = 0;
    uint64_t TotalCompressedSize = 0;
    uint64_t FileCount = 0;
    FileTime DateCreated = kUnknownFileTime;
    FileTime DateModified = kUnknownFileTime;
    FileTime DateAccessed = kUnknownFileTime;
    // Name offset (40 bits), name length (12 bits) and depth (12 bits, held at its
    // largest value below that: the report indents no deeper than 30 levels).
    uint64_t NameAndDepth = 0;
    uint32_t Parent = 0;      // index of the parent's record; the base is its own parent
    uint32_t OwnerIndex = 0;  // 0 is the empty owner

    uint64_t NameOffset() const { return NameAndDepth >> 24; }
    size_t NameLength() const { return (NameAndDepth >> 12) & 0xfff; }
    uint32_t Depth() const { return NameAndDepth & 0xfff; }
};

static_assert(sizeof(DirectoryItem) <= 64, "one record per directory: keep it small");

class DirectorySizeScan : public ScanBase, private TreeWalkClient {
public:
    explicit DirectorySizeScan(ReportContext& context);

    int64_t GetItemCount() const { return static_cast<int64_t>(items_.size()); }
    uint64_t GetTotalFiles() const { return totalFiles_; }
    // Files and size per owner, largest first; empty unless owner totals were asked for.
    const std::vector<RecordedOwner>& GetOwnerTotals() const { return ownersBySize_; }
    std::string RecordHistory() override;
    // Items in report order.
    const DirectoryItem& Item(int64_t i) const { return items_[Record(i)]; }
    uint32_t GetItemDepth(int64_t i) const { return Item(i).Depth(); }
    std::string_view GetItemName(int64_t i) const { return NameOf(Item(i)); }
    std::string GetItemPath(int64_t i) const { return PathOf(Record(i)); }
    const std::string& GetItemOwner(int64_t i) const { return owners_[Item(i).OwnerIndex]; }
    double GetItemFilesPercent(int64_t i) const;
    double GetItemSizePercent(int64_t i) const;
    double GetItemCompressionRatio(int64_t i) const {
        return CompressionRatio(Item(i).TotalSize, Item(i).TotalCompressedSize);
    }

private:
    void Gather() override;
    void OnDirectoryStart(const WalkDirectory& dir) override;
    void OnDirectoryEnd(const WalkDirectory& dir) override;
    void OnFile(const WalkDirectory& dir, const WalkEntry& entry) override;
    // A file of one name, not one the history keeps apart, only adds to its item.
    bool FoldsFile(const WalkEntry& entry, const EntryFacts& facts) const override;
    void OnFolded(const WalkDirectory& dir, const FoldedFiles& files) override;
    bool OnDirectory(const WalkDirectory& dir, const WalkEntry& entry) override;
    bool WalksSubdirectories() const override { return true; }
    // Directories show their birth time; files share the one read of facts.
    unsigned FactsNeeded() const override { return kNeedBirthTime; }
    bool ReadsThroughDirectory() const override { return OwnersReadThroughDirectory(); }
    // Files of the directory being walked, into its item and the totals.
    void AddFiles(uint64_t count, uint64_t size, uint64_t allocated, uint64_t compressed);
    void AddBaseItem();
    void AddItem(const WalkDirectory& dir, const WalkEntry& entry);
    uint32_t InternOwner(std::string owner);
    void ComputeWidths();
    void SortByPath();

    size_t Record(int64_t i) const { return order_.empty() ? static_cast<size_t>(i) : order_[i]; }
    std::string_view NameOf(const DirectoryItem& item) const {
        return {names_.data() + item.NameOffset(), item.NameLength()};
    }
    // The path as the walk spells it: the base as configured, then "/" and a name per level.
    std::string PathOf(size_t record) const;
    void AppendPath(size_t record, std::string& path) const;

    const DirectorySizeOptions& options_;
    bool detailed_;
    PodArray<DirectoryItem> items_;
    PodArray<char> names_;
    PodArray<uint32_t> order_;       // report order when sorted
    // What the history keeps of the scan; gathered only when it is recorded or the
    // owner totals are shown.
    std::unique_ptr<HistoryCollector> collector_;
    RecordedScan recorded_;
    std::vector<RecordedOwner> ownersBySize_;
    bool recordable_ = false;
    std::string notRecorded_;  // why the scan is not recorded, though recording is on
    // A detailed scan records its directories from its own records: per item the
    // allocated size of its files, kNotWalked for a directory not entered (which the
    // history leaves out). Empty otherwise.
    class ItemRows;
    static constexpr uint64_t kNotWalked = UINT64_MAX;
    bool rowsFromItems_ = false;
    PodArray<uint64_t> allocated_;
    std::vector<size_t> itemStack_;  // item counted into, per level being listed
    size_t nextItem_ = 0;            // item of the directory about to be entered
    uint64_t totalFiles_ = 0;
    std::vector<std::string> owners_{std::string()};
    std::unordered_map<std::string, uint32_t> ownerIndex_;
};

}  // namespace quillory
