/*
 * Builds one recorded scan from a tree walk's calls. EnterDirectory and LeaveDirectory keep a
 * stack of directory rows. AddFile and AddFiles add sizes to the current row, to the scan's totals
 * and to per-uid owner totals, and keep files at or above the threshold or on the watch list.
 * Finish turns uids into names, hands everything over and resets the collector. Calls must follow
 * the walk: a directory entered before its files and left after them.
 */
#include "scan/history_collector.h"

#include <algorithm>

#include "platform/directory_listing.h"
#include "scan/tree_walk.h"

namespace quillory {

HistoryCollector::HistoryCollector(std::string baseDirectory, uint64_t threshold, bool keepDirectories)
    : base_(std::move(baseDirectory)), threshold_(threshold), keepDirectories_(keepDirectories) {}

std::string_view HistoryCollector::BelowBase(const std::string& directoryText) const {
    // Relative to the base, so that scans of one base taken through different
    // spellings of it (a trailing "/") still match; the base itself is "".
    std::string_view relative(directoryText);
    // A text not starting with the base keeps its whole length, less leading slashes; with base
    // "/data", "/data/a/b" gives "a/b".
    if (relative.compare(0, base_.size(), base_) == 0) relative.remove_prefix(base_.size());
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    return relative;
}

void HistoryCollector::EnterDirectory(const std::string& directoryText) {
    if (!keepDirectories_) {
        // A 0 still keeps open_ non-empty, so files are counted while AddSizes skips the row.
        open_.push_back(0);
        return;
    }
    if (open_.empty()) {
        // The first directory entered is the base, named relative to itself; positions are
        // one-based, since AddSizes subtracts one.
        open_.push_back(directories_.Add(0, BelowBase(directoryText)));
        return;
    }
    std::string_view name(directoryText);
    // With no '/', rfind gives npos and npos + 1 wraps to 0, leaving the whole text.
    name.remove_prefix(name.rfind('/') + 1);
    open_.push_back(directories_.Add(open_.back(), name));
}

void HistoryCollector::LeaveDirectory() {
    if (!open_.empty()) open_.pop_back();
}

bool HistoryCollector::OnlyAddsUp(std::string_view name, const EntryFacts& facts) const {
    // The same quick test AddFile makes before it builds a path.
    return facts.Size < threshold_ && (watchedNames_.empty() || !watchedNames_.count(std::string(name)));
}

void HistoryCollector::AddSizes(uint64_t files, uint64_t size, uint64_t allocated) {
    // Callers check open_ first, so back() always has an element here.
    if (open_.back() != 0) {
        RecordedDirectories::Row& dir = directories_[open_.back() - 1];
        dir.Files += files;
        dir.Size += size;
        dir.Allocated += allocated;
    }
    files_ += files;
    size_ += size;
    allocated_ += allocated;
}

void HistoryCollector::AddFiles(const FoldedFiles& files) {
    if (open_.empty()) return;
    AddSizes(files.Count, files.Size, files.AllocatedSize);
    for (const FoldedFiles::Owner& folded : files.Owners) {
        OwnerTotal& owner = owners_[folded.Uid];
        owner.Files += folded.Files;
        owner.Size += folded.Size;
    }
}

void HistoryCollector::AddFile(const std::string& directoryText, std::string_view name, const EntryFacts& facts) {
    if (open_.empty()) return;
    AddSizes(1, facts.Size, facts.AllocatedSize);
    OwnerTotal& owner = owners_[facts.Uid];
    ++owner.Files;
    owner.Size += facts.Size;
    // Small files whose last name no watched path shares are only summed, and no path string is
    // built.
    if (facts.Size < threshold_ && (watchedNames_.empty() || !watchedNames_.count(std::string(name)))) return;
    std::string_view dirPath = BelowBase(directoryText);
    std::string path = dirPath.empty() ? std::string(name) : JoinPath(std::string(dirPath), name);
    // The name matched a watched one, but the full path is not watched.
    if (facts.Size < threshold_ && !watched_.count(path)) return;
    RecordedLargeFile& file = largeFiles_.emplace_back();
    file.Path = std::move(path);
    file.Size = facts.Size;
    file.Owner = Names().UserName(facts.Uid);
    file.Modified = FileTimeSeconds(facts.DateModified);
}

OwnerLookup& HistoryCollector::Names() {
    static OwnerLookup names(false);
    return names;
}

void HistoryCollector::Watch(const std::vector<RecordedLargeFile>& files) {
    for (const RecordedLargeFile& file : files) {
        watched_.insert(file.Path);
        // A path without '/' counts as its own last name.
        watchedNames_.insert(file.Path.substr(file.Path.rfind('/') + 1));
    }
}

RecordedScan HistoryCollector::Finish(const std::string& host, int64_t time) {
    RecordedScan scan;
    scan.Summary.Base = base_;
    scan.Summary.Host = host;
    scan.Summary.Time = time;
    scan.Summary.Threshold = threshold_;
    scan.Summary.Files = files_;
    scan.Summary.Size = size_;
    scan.Summary.Allocated = allocated_;
    scan.Directories = std::move(directories_);
    scan.LargeFiles = std::move(largeFiles_);
    for (const auto& [uid, total] : owners_)
        scan.Owners.push_back(RecordedOwner{Names().UserName(uid), total.Files, total.Size});
    // Two accounts may share a name; their lines are one owner's.
    std::sort(scan.Owners.begin(), scan.Owners.end(),
              [](const RecordedOwner& a, const RecordedOwner& b) { return a.Owner < b.Owner; });
    // Owners are sorted by name, so equal names sit side by side; two uids named alike with 3 and
    // 5 files become one line of 8.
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
    // The watch lists are left as they are, so they still apply to the next scan.
    directories_.clear();
    open_.clear();
    files_ = size_ = allocated_ = 0;
    largeFiles_.clear();
    owners_.clear();
    return scan;
}

}  // namespace quillory
