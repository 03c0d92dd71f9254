#include "scan/history_collector.h"

#include <algorithm>

#include "platform/directory_listing.h"
#include "scan/tree_walk.h"

namespace quillory {

HistoryCollector::HistoryCollector(std::string baseDirectory, uint64_t threshold)
    : base_(std::move(baseDirectory)), threshold_(threshold) {}

void HistoryCollector::EnterDirectory(const std::string& directoryText) {
    std::string_view name(directoryText);
    if (open_.empty()) {
        // The base is kept as "": scans of one base taken through different
        // spellings of it (a trailing "/") still match.
        if (name.compare(0, base_.size(), base_) == 0) name.remove_prefix(base_.size());
        while (!name.empty() && name.front() == '/') name.remove_prefix(1);
        open_.push_back(directories_.Add(0, name));
        return;
    }
    name.remove_prefix(name.rfind('/') + 1);
    open_.push_back(directories_.Add(open_.back(), name));
}

void HistoryCollector::LeaveDirectory() {
    if (!open_.empty()) open_.pop_back();
}

void HistoryCollector::AddFile(std::string_view name, const EntryFacts& facts) {
    if (open_.empty()) return;
    RecordedDirectories::Row& dir = directories_[open_.back() - 1];
    ++dir.Files;
    dir.Size += facts.Size;
    dir.Allocated += facts.AllocatedSize;
    OwnerTotal& owner = owners_[facts.Uid];
    ++owner.Files;
    owner.Size += facts.Size;
    if (facts.Size < threshold_) return;
    RecordedLargeFile& file = largeFiles_.emplace_back();
    std::string dirPath = directories_.Path(open_.back() - 1);
    file.Path = dirPath.empty() ? std::string(name) : JoinPath(dirPath, name);
    file.Size = facts.Size;
    file.Owner = names_.UserName(facts.Uid);
    file.Modified = FileTimeSeconds(facts.DateModified);
}

RecordedScan HistoryCollector::Finish(const std::string& host, int64_t time) {
    RecordedScan scan;
    scan.Summary.Base = base_;
    scan.Summary.Host = host;
    scan.Summary.Time = time;
    scan.Summary.Threshold = threshold_;
    for (const RecordedDirectories::Row& dir : directories_) {
        scan.Summary.Files += dir.Files;
        scan.Summary.Size += dir.Size;
        scan.Summary.Allocated += dir.Allocated;
    }
    scan.Directories = std::move(directories_);
    scan.LargeFiles = std::move(largeFiles_);
    for (const auto& [uid, total] : owners_)
        scan.Owners.push_back(RecordedOwner{names_.UserName(uid), total.Files, total.Size});
    // Two accounts may share a name; their lines are one owner's.
    std::sort(scan.Owners.begin(), scan.Owners.end(),
              [](const RecordedOwner& a, const RecordedOwner& b) { return a.Owner < b.Owner; });
    std::vector<RecordedOwner> merged;
    for (RecordedOwner& o : scan.Owners) {
        if (!merged.empty() && merged.back().Owner == o.Owner) {
            merged.back().Files += o.Files;
            merged.back().Size += o.Size;
        } else {
            merged.push_back(std::move(o));
        }
    }
    scan.Owners = std::move(merged);
    directories_.clear();
    open_.clear();
    largeFiles_.clear();
    owners_.clear();
    return scan;
}

}  // namespace quillory
