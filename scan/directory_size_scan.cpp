/*
 * Walks a base directory, keeping one DirectoryItem per directory entered, or only per top-level
 * directory for a summary report. Each item holds its name's place in names_, its parent's index
 * and its files' totals. The walk callbacks keep itemStack_ in step with the directory being
 * listed, so each file counts into that directory. An optional HistoryCollector watches the same
 * walk. When its rows come from the items, allocated_ holds each item's allocated bytes,
 * kNotWalked marks directories never entered, and ItemRows presents them to the history. Gather
 * runs the walk, sizing and sorting, and RecordHistory may follow it once.
 */
#include "scan/directory_size_scan.h"

#include <fcntl.h>

#include <algorithm>

#include "platform/directory_listing.h"
#include "scan/history_access.h"
#include "scan/sorting.h"

namespace quillory {

namespace {

constexpr uint64_t kMaxNameOffset = (uint64_t(1) << 40) - 1;

uint64_t PackNameAndDepth(uint64_t offset, size_t length, uint32_t depth) {
    if (offset > kMaxNameOffset) throw std::bad_alloc();
    // The name offset sits above bit 24. The name length, capped at 0xfff, sits in bits 12 to 23,
    // and the depth, also capped, in the low 12 bits. Example: offset 10, length 5 and depth 2
    // give 10 << 24 | 5 << 12 | 2.
    return offset << 24 | uint64_t(std::min<size_t>(length, 0xfff)) << 12 | std::min<uint32_t>(depth, 0xfff);
}

}  // namespace

// The directories entered, in the order of the walk, as the history's rows: the
// same rows the collector would have kept. When every directory was entered (the
// usual case) row i is record i, and no map between them is kept.
class DirectorySizeScan::ItemRows : public DirectoryRowSource {
public:
    explicit ItemRows(const DirectorySizeScan& scan) : scan_(scan) {
        const size_t count = scan.items_.size();
        const auto* allocated = scan.allocated_.begin();
        // When no record is kNotWalked, row i is record i and no maps are built.
        if (std::find(allocated, allocated + count, kNotWalked) == allocated + count) {
            rows_ = count;
            return;
        }
        positions_.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const bool walked = scan.allocated_[i] != kNotWalked;
            if (walked) walked_.push_back(static_cast<uint32_t>(i));
            // A position is the walked count after the push, so rows are numbered from 1 and 0
            // marks a record never entered.
            positions_.push_back(walked ? static_cast<uint32_t>(walked_.size()) : 0);
        }
        rows_ = walked_.size();
    }
    size_t RowCount() const override { return rows_; }
    RecordedDirectories::Row RowAt(size_t i, std::string_view& name) const override {
        const bool mapped = !positions_.empty();
        const uint32_t record = mapped ? walked_[i] : static_cast<uint32_t>(i);
        const DirectoryItem& item = scan_.items_[record];
        RecordedDirectories::Row row;
        // The base is "" and has no parent; a directory entered has its parent entered.
        name = record == 0 ? std::string_view() : scan_.NameOf(item);
        // Parents are row numbers counted from 1, in both the mapped and unmapped case, so a
        // parent of 0 belongs to the base alone.
        row.Parent = record == 0 ? 0 : mapped ? positions_[item.Parent] : item.Parent + 1;
        row.Files = item.FileCount;
        row.Size = item.TotalSize;
        row.Allocated = scan_.allocated_[record];
        return row;
    }

private:
    const DirectorySizeScan& scan_;
    size_t rows_ = 0;
    PodArray<uint32_t> walked_;     // records of the directories entered
    PodArray<uint32_t> positions_;  // per record, its row's position; 0 when not entered
};

DirectorySizeScan::DirectorySizeScan(ReportContext& context)
    : ScanBase(context, context.Options.DirectorySize.BaseDirectory, context.Options.DirectorySize.OutputOwner),
      options_(context.Options.DirectorySize),
      detailed_(options_.ReportType != DirectoryReportType::Summary) {}

void DirectorySizeScan::Gather() {
    items_.reserve(256);
    const GeneralOptions& general = context_.Options.General;
    if (general.RecordHistory || options_.OwnerTotals) {
        // Owner totals alone need no directories.
        rowsFromItems_ = detailed_ && general.RecordHistory;
        collector_ = std::make_unique<HistoryCollector>(options_.BaseDirectory, kDefaultRecordingThreshold,
                                                        general.RecordHistory && !rowsFromItems_);
    }
    // The base must be item 0 before the walk, because every directory at depth 0 maps to item 0.
    AddBaseItem();
    RecordSearchStart();
    outcome_ = WalkTree(options_.BaseDirectory, *this, mounts_, context_);
    if (collector_) {
        recorded_ = collector_->Finish(context_.Run.ComputerName, context_.Control.Now());
        collector_.reset();
        if (general.RecordHistory) {
            notRecorded_ =
                PrepareForHistory(recorded_, outcome_, options_.BaseDirectory, fileSystemName_, volumeSource_,
                                  context_.Options.General);
            recordable_ = notRecorded_.empty();
        }
        // allocated_ serves only the history rows, so it is freed once recording is out of the
        // question.
        if (!recordable_) allocated_.clear();
        ownersBySize_ = recorded_.Owners;
        // Owners are sorted by falling size, with ties in name order.
        std::sort(ownersBySize_.begin(), ownersBySize_.end(), [](const RecordedOwner& a, const RecordedOwner& b) {
            return a.Size != b.Size ? a.Size > b.Size : a.Owner < b.Owner;
        });
    }
    ComputeWidths();
    RecordSortStart();
    // Only the name key needs a separate order; the items stay in walk order.
    if (items_.size() > 1 && options_.SortBy == DirectorySortKey::Name) SortByPath();
    RecordSortEnd();
}

std::string DirectorySizeScan::RecordHistory() {
    if (!recordable_) return {};
    // Cleared first, so a second call returns an empty string without recording again.
    recordable_ = false;
    std::string problem;
    if (rowsFromItems_) {
        const ItemRows rows(*this);
        problem = RecordInHistory(context_.Control.History, context_.Options.General, recorded_, &rows);
    } else {
        problem = RecordInHistory(context_.Control.History, context_.Options.General, recorded_);
    }
    // The per-item allocated sizes are no longer needed once the rows are written.
    allocated_.clear();
    return problem;
}

uint32_t DirectorySizeScan::InternOwner(std::string owner) {
    if (owner.empty()) return 0;
    // A repeated owner returns the index it was first given.
    auto [it, added] = ownerIndex_.emplace(std::move(owner), static_cast<uint32_t>(owners_.size()));
    if (added) owners_.push_back(it->first);
    return it->second;
}

void DirectorySizeScan::AddBaseItem() {
    DirectoryItem base;
    EntryFacts facts;
    const char* path = options_.BaseDirectory.c_str();
    // AT_FDCWD makes a relative base directory resolve against the working directory.
    bool known = ReadEntryFacts(AT_FDCWD, path, kNeedBirthTime, facts) == 0;
    // A volume root reports no times of its own.
    if (known && !isVolumeRoot_) {
        base.DateCreated = facts.DateCreated;
        base.DateModified = facts.DateModified;
        base.DateAccessed = facts.DateAccessed;
    }
    if (known && OwnersWanted()) base.OwnerIndex = InternOwner(OwnerOf(AT_FDCWD, path, facts.Uid));
    items_.push_back(base);
    // The base slot stays kNotWalked until OnDirectoryStart enters it.
    if (rowsFromItems_) allocated_.push_back(kNotWalked);
}

void DirectorySizeScan::OnDirectoryStart(const WalkDirectory& dir) {
    // Relies on OnDirectory having set nextItem_ for the entry about to be entered.
    itemStack_.push_back(dir.Depth == 0 ? 0 : nextItem_);
    // Setting the slot to 0 marks the record as entered.
    if (rowsFromItems_) allocated_[itemStack_.back()] = 0;
    if (collector_) collector_->EnterDirectory(dir.Text);
}

void DirectorySizeScan::OnDirectoryEnd(const WalkDirectory&) {
    itemStack_.pop_back();
    if (collector_) collector_->LeaveDirectory();
}

void DirectorySizeScan::OnFile(const WalkDirectory& dir, const WalkEntry& entry) {
    EntryFacts facts;
    // A file whose facts cannot be read is left out of every count.
    if (FactsOf(dir, entry, kNeedBasics, facts) != 0) return;
    // A later name of a file counted once is a file of its directory that takes no space.
    if (!CountsSpace(facts)) facts.Size = facts.AllocatedSize = 0;
    if (collector_) collector_->AddFile(dir.Text, entry.Name, facts);
    // The compressed figure is the allocated size for compressed files and the plain size
    // otherwise.
    AddFiles(1, facts.Size, facts.AllocatedSize, facts.Compressed ? facts.AllocatedSize : facts.Size);
}

void DirectorySizeScan::AddFiles(uint64_t count, uint64_t size, uint64_t allocated, uint64_t compressed) {
    // Totals go only to the directory at the top of the stack; nothing here adds them into its
    // ancestors.
    if (rowsFromItems_) allocated_[itemStack_.back()] += allocated;
    DirectoryItem& item = items_[itemStack_.back()];
    item.TotalSize += size;
    item.TotalCompressedSize += compressed;
    item.FileCount += count;
    totalSize_ += size;
    totalCompressedSize_ += compressed;
    totalFiles_ += count;
}

bool DirectorySizeScan::FoldsFile(const WalkEntry& entry, const EntryFacts& facts) const {
    // Only files with fewer than two links, which the collector, if any, merely adds up, may be
    // folded into counts.
    return facts.Links < 2 && (!collector_ || collector_->OnlyAddsUp(entry.Name, facts));
}

void DirectorySizeScan::OnFolded(const WalkDirectory&, const FoldedFiles& files) {
    if (collector_) collector_->AddFiles(files);
    AddFiles(files.Count, files.Size, files.AllocatedSize, files.CompressedSize);
}

bool DirectorySizeScan::OnDirectory(const WalkDirectory& dir, const WalkEntry& entry) {
    if (!detailed_ && dir.Depth > 0) {
        // Below the top level the whole subtree counts into its top-level item.
        nextItem_ = itemStack_.back();
        return true;
    }
    AddItem(dir, entry);
    return true;
}

void DirectorySizeScan::AddItem(const WalkDirectory& dir, const WalkEntry& entry) {
    DirectoryItem item;
    EntryFacts facts;
    if (FactsOf(dir, entry, kNeedBirthTime, facts) == 0) {
        item.DateCreated = facts.DateCreated;
        item.DateModified = facts.DateModified;
        item.DateAccessed = facts.DateAccessed;
        if (OwnersWanted()) item.OwnerIndex = InternOwner(OwnerOf(dir.Fd, entry.Name.data(), facts.Uid));
    }
    // The offset is names_'s size before the append, which is where the name is about to land.
    item.NameAndDepth = PackNameAndDepth(names_.size(), entry.Name.size(), dir.Depth + 1);
    names_.append(entry.Name.data(), entry.Name.size());
    item.Parent = static_cast<uint32_t>(itemStack_.back());
    nextItem_ = items_.size();
    items_.push_back(item);
    if (rowsFromItems_) allocated_.push_back(kNotWalked);
}

void DirectorySizeScan::AppendPath(size_t record, std::string& path) const {
    // Up the parents, then down again: trees may be far deeper than the stack.
    thread_local std::vector<uint32_t> chain;
    chain.clear();
    for (size_t r = record; r != 0; r = items_[r].Parent) chain.push_back(static_cast<uint32_t>(r));
    path += options_.BaseDirectory;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The slash is skipped when the base already ends in one, so "/" and "usr" give "/usr".
        if (path.empty() || path.back() != '/') path += '/';
        path += NameOf(items_[*it]);
    }
}

std::string DirectorySizeScan::PathOf(size_t record) const {
    std::string path;
    AppendPath(record, path);
    return path;
}

double DirectorySizeScan::GetItemFilesPercent(int64_t i) const {
    // No files at all give 0 rather than a division by zero.
    return totalFiles_ != 0 ? double(Item(i).FileCount) / double(totalFiles_) * 100.0 : 0.0;
}

double DirectorySizeScan::GetItemSizePercent(int64_t i) const {
    return totalSize_ > 0 ? double(Item(i).TotalSize) / double(totalSize_) * 100.0 : 0.0;
}

void DirectorySizeScan::SortByPath() {
    order_.reserve(items_.size());
    // Paths are ordered name by name rather than kept: the records stay small.
    VisitInPathOrder(
        items_.size(), [this](uint32_t r) { return items_[r].Parent; },
        [this](uint32_t r) { return NameOf(items_[r]); }, [this](uint32_t r, uint32_t) { order_.push_back(r); });
}

void DirectorySizeScan::ComputeWidths() {
    uint64_t maxCount = 0, maxSize = 0, maxCompressed = 0;
    for (const DirectoryItem& item : items_) {
        maxCount = std::max(maxCount, item.FileCount);
        maxSize = std::max(maxSize, item.TotalSize);
        maxCompressed = std::max(maxCompressed, item.TotalCompressedSize);
    }
    ScanStatistics& stats = context_.Statistics;
    // The widths come from the largest value in each column and are stored for the report's
    // layout.
    stats.FileCountWidth = NumberWidth(maxCount);
    stats.SizeWidth = NumberWidth(maxSize);
    stats.CompressedSizeWidth = NumberWidth(maxCompressed);
}

}  // namespace quillory
