#include "history/growth_compare.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>

namespace quillory {

namespace {

using Wide = __int128;

int64_t Clamp(Wide value) {
    constexpr Wide low = std::numeric_limits<int64_t>::min(), high = std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(std::clamp(value, low, high));
}

Wide Magnitude(int64_t change) { return change < 0 ? -static_cast<Wide>(change) : static_cast<Wide>(change); }

bool PassesBytes(const DirectoryChange& row, uint64_t limit) { return Magnitude(row.Change) >= limit; }

bool PassesPercent(const DirectoryChange& row, uint64_t limit) {
    if (row.Presence != GrowthPresence::Both || row.OldSize == 0) return row.Change != 0 || limit == 0;
    return Magnitude(row.Change) * 100 >= static_cast<Wide>(limit) * row.OldSize;
}

bool Shown(const DirectoryChange& row, const GrowthFilter& filter) {
    if (row.Presence == GrowthPresence::Both && row.Change == 0 && row.FilesChange == 0) return false;
    bool bytes = filter.MinChangeBytes.has_value(), percent = filter.MinChangePercent.has_value();
    if (!bytes && !percent) return true;
    if (bytes && !percent) return PassesBytes(row, *filter.MinChangeBytes);
    if (percent && !bytes) return PassesPercent(row, *filter.MinChangePercent);
    bool byBytes = PassesBytes(row, *filter.MinChangeBytes), byPercent = PassesPercent(row, *filter.MinChangePercent);
    return filter.Combine == GrowthFilter::Mode::Both ? byBytes && byPercent : byBytes || byPercent;
}

void SortDirectories(std::vector<DirectoryChange>& rows, GrowthSort sort) {
    auto byPath = [](const DirectoryChange& a, const DirectoryChange& b) { return a.Path < b.Path; };
    switch (sort) {
        case GrowthSort::Path:
            std::sort(rows.begin(), rows.end(), byPath);
            break;
        case GrowthSort::Size:
            std::sort(rows.begin(), rows.end(), [&](const DirectoryChange& a, const DirectoryChange& b) {
                if (a.NewSize != b.NewSize) return a.NewSize > b.NewSize;
                if (a.OldSize != b.OldSize) return a.OldSize > b.OldSize;
                return byPath(a, b);
            });
            break;
        case GrowthSort::Change:
            std::sort(rows.begin(), rows.end(), [&](const DirectoryChange& a, const DirectoryChange& b) {
                return a.Change != b.Change ? a.Change > b.Change : byPath(a, b);
            });
            break;
    }
}

std::vector<DirectoryChange> CompareDirectories(const RecordedScan& earlier, const RecordedScan& current,
                                                const GrowthCompareOptions& options) {
    const std::vector<RecordedDirectory> thenDirectories = earlier.Directories.WithPaths();
    const std::vector<RecordedDirectory> nowDirectories = current.Directories.WithPaths();
    std::unordered_map<std::string_view, const RecordedDirectory*> before;
    before.reserve(thenDirectories.size());
    for (const RecordedDirectory& directory : thenDirectories) before.emplace(directory.Path, &directory);

    std::vector<DirectoryChange> rows;
    auto add = [&](DirectoryChange row, uint64_t oldFiles, uint64_t newFiles) {
        row.Change = SignedChange(row.OldSize, row.NewSize);
        row.FilesChange = SignedChange(oldFiles, newFiles);
        if (row.Presence == GrowthPresence::Both && row.OldSize > 0)
            row.ChangePercent = static_cast<double>(row.Change) * 100.0 / static_cast<double>(row.OldSize);
        if (Shown(row, options.Filter)) rows.push_back(std::move(row));
    };
    for (const RecordedDirectory& now : nowDirectories) {
        auto found = before.find(now.Path);
        if (found == before.end()) {
            add({now.Path, GrowthPresence::Appeared, 0, now.Size}, 0, now.Files);
            continue;
        }
        const RecordedDirectory& then = *found->second;
        add({now.Path, GrowthPresence::Both, then.Size, now.Size}, then.Files, now.Files);
        before.erase(found);
    }
    // What is left was there only then; walked in recorded order for a stable result.
    for (const RecordedDirectory& then : thenDirectories)
        if (before.count(then.Path)) add({then.Path, GrowthPresence::Vanished, then.Size, 0}, then.Files, 0);
    SortDirectories(rows, options.Sort);
    return rows;
}

void CompareLargeFiles(const RecordedScan& earlier, const RecordedScan& current, GrowthResult& result) {
    std::unordered_map<std::string_view, const RecordedLargeFile*> before, after;
    for (const RecordedLargeFile& file : earlier.LargeFiles) before.emplace(file.Path, &file);
    for (const RecordedLargeFile& file : current.LargeFiles) after.emplace(file.Path, &file);
    for (const RecordedLargeFile& now : current.LargeFiles) {
        auto found = before.find(now.Path);
        uint64_t oldSize = found == before.end() ? 0 : found->second->Size;
        LargeFileChange change{now.Path, oldSize, now.Size, SignedChange(oldSize, now.Size), now.Owner, now.Modified};
        if (found == before.end())
            result.NewLargeFiles.push_back(std::move(change));
        else if (now.Size > oldSize)
            result.GrownLargeFiles.push_back(std::move(change));
    }
    for (const RecordedLargeFile& then : earlier.LargeFiles)
        if (!after.count(then.Path))
            result.VanishedLargeFiles.push_back(
                {then.Path, then.Size, 0, SignedChange(then.Size, 0), then.Owner, then.Modified});

    auto bySize = [](const LargeFileChange& a, const LargeFileChange& b) {
        uint64_t sizeA = std::max(a.OldSize, a.NewSize), sizeB = std::max(b.OldSize, b.NewSize);
        return sizeA != sizeB ? sizeA > sizeB : a.Path < b.Path;
    };
    std::sort(result.NewLargeFiles.begin(), result.NewLargeFiles.end(), bySize);
    std::sort(result.VanishedLargeFiles.begin(), result.VanishedLargeFiles.end(), bySize);
    std::sort(result.GrownLargeFiles.begin(), result.GrownLargeFiles.end(),
              [](const LargeFileChange& a, const LargeFileChange& b) {
                  return a.Change != b.Change ? a.Change > b.Change : a.Path < b.Path;
              });
}

std::vector<OwnerChange> CompareOwners(const RecordedScan* earlier, const RecordedScan& current) {
    std::map<std::string, OwnerChange> owners;
    if (earlier)
        for (const RecordedOwner& then : earlier->Owners) {
            OwnerChange& row = owners[then.Owner];
            row.OldFiles += then.Files;
            row.OldSize += then.Size;
        }
    for (const RecordedOwner& now : current.Owners) {
        OwnerChange& row = owners[now.Owner];
        row.NewFiles += now.Files;
        row.NewSize += now.Size;
    }
    std::vector<OwnerChange> rows;
    rows.reserve(owners.size());
    for (auto& [name, row] : owners) {
        row.Owner = name;
        row.Change = earlier ? SignedChange(row.OldSize, row.NewSize) : 0;
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const OwnerChange& a, const OwnerChange& b) {
        return a.NewSize != b.NewSize ? a.NewSize > b.NewSize : a.OldSize > b.OldSize;
    });
    return rows;
}

}  // namespace

int64_t SignedChange(uint64_t then, uint64_t now) { return Clamp(static_cast<Wide>(now) - static_cast<Wide>(then)); }

GrowthResult CompareGrowth(const RecordedScan* earlier, const RecordedScan& current, const GrowthCompareOptions& options) {
    GrowthResult result;
    result.HasEarlier = earlier != nullptr;
    GrowthTotals& totals = result.Totals;
    totals.NewFiles = current.Summary.Files;
    totals.NewSize = current.Summary.Size;
    totals.NewAllocated = current.Summary.Allocated;
    result.Owners = CompareOwners(earlier, current);
    if (!earlier) return result;

    totals.OldFiles = earlier->Summary.Files;
    totals.OldSize = earlier->Summary.Size;
    totals.OldAllocated = earlier->Summary.Allocated;
    totals.Change = SignedChange(totals.OldSize, totals.NewSize);
    totals.FilesChange = SignedChange(totals.OldFiles, totals.NewFiles);
    result.Directories = CompareDirectories(*earlier, current, options);
    CompareLargeFiles(*earlier, current, result);
    return result;
}

}  // namespace quillory
