/*
 * Compares two recorded scans of one base. CompareGrowth fills the totals from each scan's
 * summary, then hands the directories to CompareDirectories and the large files to
 * CompareLargeFiles; owners are compared even without an earlier scan. Both detail passes first
 * collect the directories either scan could not read in UnknownDirectories and leave whatever lies
 * in them out. DirectoryFigures sums each scan's directories up into their parents. Differences
 * are taken in 128-bit arithmetic and clamped into int64.
 */
#include "history/growth_compare.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>

namespace quillory {

namespace {

using Wide = __int128;

// A difference of two uint64 values can exceed the int64 range in either direction; it is clamped
// rather than wrapped.
int64_t Clamp(Wide value) {
    constexpr Wide low = std::numeric_limits<int64_t>::min(), high = std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(std::clamp(value, low, high));
}

// The magnitude is taken in 128 bits, so the magnitude of the int64 minimum does not overflow.
Wide Magnitude(int64_t change) { return change < 0 ? -static_cast<Wide>(change) : static_cast<Wide>(change); }

bool PassesBytes(const DirectoryChange& row, uint64_t limit) { return Magnitude(row.Change) >= limit; }

bool PassesPercent(const DirectoryChange& row, uint64_t limit) {
    // A directory that appeared or vanished, or that had an old size of 0, has no percent. It
    // passes a limit of 0, or any limit when its change is nonzero.
    if (row.Presence != GrowthPresence::Both || row.OldSize == 0) return row.Change != 0 || limit == 0;
    // The test is cross-multiplied to avoid division. Example: a limit of 500 hundredths (5%) on
    // an old size of 1000 needs a change of at least 50, since 50 * 10000 = 500 * 1000.
    return Magnitude(row.Change) * 10000 >= static_cast<Wide>(limit) * row.OldSize;
}

bool Shown(const DirectoryChange& row, const GrowthFilter& filter) {
    // A row whose size is the same but whose file count changed still counts as changed.
    if (row.Presence == GrowthPresence::Both && row.Change == 0 && row.FilesChange == 0) return false;
    bool bytes = filter.MinChangeBytes.has_value(), percent = filter.MinChangeHundredths.has_value();
    if (!bytes && !percent) return true;
    if (bytes && !percent) return PassesBytes(row, *filter.MinChangeBytes);
    if (percent && !bytes) return PassesPercent(row, *filter.MinChangeHundredths);
    bool byBytes = PassesBytes(row, *filter.MinChangeBytes), byPercent = PassesPercent(row, *filter.MinChangeHundredths);
    return filter.Combine == GrowthFilter::Mode::Both ? byBytes && byPercent : byBytes || byPercent;
}

// Ties on change or size fall back to path, so the order does not depend on the order of the
// input.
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

// Directories of either scan that could not be read, as a set to test paths against.
class UnknownDirectories {
public:
    UnknownDirectories(const RecordedScan& earlier, const RecordedScan& current) {
        // A directory unreadable in both scans ends up marked as unreadable now, because the
        // current scan's entries overwrite the earlier ones.
        for (const std::string& path : earlier.Unreadable) paths_.emplace(path, false);
        for (const std::string& path : current.Unreadable) paths_[path] = true;
    }
    bool empty() const { return paths_.empty(); }
    // path is one of them or lies below one.
    bool Covers(std::string_view path) const {
        if (paths_.empty()) return false;
        // An unreadable base, which is the empty path, covers every path.
        if (paths_.count(path) || paths_.count(std::string_view())) return true;
        // Each prefix before a slash is an ancestor: for "a/b/c", both "a" and "a/b" are tried.
        for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1))
            if (paths_.count(path.substr(0, slash))) return true;
        return false;
    }
    // The outermost of them, in path order, each with whether it is unreadable now.
    std::vector<std::pair<std::string, bool>> Outermost() const {
        std::vector<std::pair<std::string, bool>> outer;
        for (const auto& [path, now] : paths_) {
            // Nested ones are dropped. With "a" and "a/b" unreadable only "a" is kept, and with
            // the base unreadable only the base is kept.
            bool inside = !path.empty() && paths_.count(std::string_view());
            for (size_t slash = path.find('/'); !inside && slash != std::string::npos; slash = path.find('/', slash + 1))
                inside = paths_.count(std::string_view(path).substr(0, slash)) != 0;
            if (!inside) outer.emplace_back(path, now);
        }
        return outer;
    }

    // Returns the part before the last slash, or "" for a top-level name, which makes the base the
    // parent of every top-level directory. "" is its own parent here.
    static std::string_view ParentOf(std::string_view path) {
        const size_t slash = path.rfind('/');
        return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    }

private:
    std::map<std::string, bool, std::less<>> paths_;  // unreadable now, else then
};

// One scan's directories with the figures a comparison shows: files directly in
// each, or in its whole subtree; Whole also counts what lies in unknown directories.
struct DirectoryFigures {
    struct Figures {
        uint64_t Files = 0, Size = 0;        // as compared: unknown subtrees left out
        uint64_t WholeFiles = 0, WholeSize = 0;
        bool Unknown = false;                // the directory is or lies in an unknown one
    };
    std::vector<RecordedDirectory> Directories;  // in recorded order
    std::vector<Figures> Rows;
    // Holds views into the paths in Directories. For two equal paths, the first is the one found.
    std::unordered_map<std::string_view, size_t> Index;

    DirectoryFigures(const RecordedScan& scan, const UnknownDirectories& unknown, bool subtree)
        : Directories(scan.Directories.WithPaths()), Rows(Directories.size()) {
        Index.reserve(Directories.size());
        for (size_t i = 0; i < Directories.size(); ++i) {
            const RecordedDirectory& d = Directories[i];
            Index.emplace(d.Path, i);
            Figures& f = Rows[i];
            f.Unknown = unknown.Covers(d.Path);
            f.WholeFiles = d.Files;
            f.WholeSize = d.Size;
            // Files and Size stay 0 for an unknown directory, so adding them upward keeps unknown
            // contents out of every ancestor, while the Whole figures still carry them.
            if (!f.Unknown) {
                f.Files = d.Files;
                f.Size = d.Size;
            }
        }
        if (!subtree) return;
        // Deepest first, each into its parent; the base ("") has none.
        std::vector<size_t> order(Directories.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        auto depth = [this](size_t i) { return std::count(Directories[i].Path.begin(), Directories[i].Path.end(), '/'); };
        // The base sorts last, then the deepest come first, with equal depths kept in recorded
        // order. A child is therefore added to its parent only after all of its own children were
        // added to it. Example: "a/b" 5, "a" 3 and "" 2 give "a" 8 and "" 10.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const bool baseA = Directories[a].Path.empty(), baseB = Directories[b].Path.empty();
            if (baseA != baseB) return baseB;
            return depth(a) > depth(b);
        });
        for (size_t i : order) {
            const std::string& path = Directories[i].Path;
            if (path.empty()) continue;
            auto parent = Index.find(UnknownDirectories::ParentOf(path));
            // A directory whose parent was not recorded passes its figures nowhere, so they are
            // missing from the base too.
            if (parent == Index.end() || parent->second == i) continue;
            Figures& up = Rows[parent->second];
            const Figures& f = Rows[i];
            up.Files += f.Files;
            up.Size += f.Size;
            up.WholeFiles += f.WholeFiles;
            up.WholeSize += f.WholeSize;
        }
    }

    const Figures* Find(std::string_view path) const {
        auto found = Index.find(path);
        return found == Index.end() ? nullptr : &Rows[found->second];
    }
};

std::vector<DirectoryChange> CompareDirectories(const RecordedScan& earlier, const RecordedScan& current,
                                                const GrowthCompareOptions& options, GrowthTotals& totals) {
    const UnknownDirectories unknown(earlier, current);
    // Subtree figures are built in either mode, because the totals below need the base's whole
    // known subtree.
    const DirectoryFigures then(earlier, unknown, true), now(current, unknown, true);
    // The totals' change is that of the base's subtree with the unknown parts left
    // out of both scans; the totals themselves stay what each scan found.
    if (!unknown.empty()) {
        // When a scan has no base recorded, its side counts as 0. Example: base subtrees of 100
        // then and 130 now, with 20 and 25 of them in an unreadable "x", give a change of 80 to
        // 105, which is 25 rather than 30.
        const DirectoryFigures::Figures* baseThen = then.Find("");
        const DirectoryFigures::Figures* baseNow = now.Find("");
        const uint64_t thenSize = baseThen ? baseThen->Size : 0, nowSize = baseNow ? baseNow->Size : 0;
        const uint64_t thenFiles = baseThen ? baseThen->Files : 0, nowFiles = baseNow ? baseNow->Files : 0;
        totals.Change = SignedChange(thenSize, nowSize);
        totals.FilesChange = SignedChange(thenFiles, nowFiles);
    }
    const std::optional<DirectoryFigures> directThen =
        options.Subtree ? std::nullopt : std::optional<DirectoryFigures>(std::in_place, earlier, unknown, false);
    const std::optional<DirectoryFigures> directNow =
        options.Subtree ? std::nullopt : std::optional<DirectoryFigures>(std::in_place, current, unknown, false);
    const DirectoryFigures& shownThen = directThen ? *directThen : then;
    const DirectoryFigures& shownNow = directNow ? *directNow : now;

    std::vector<DirectoryChange> rows;
    auto add = [&](DirectoryChange row, uint64_t oldFiles, uint64_t newFiles) {
        // Change and FilesChange are clamped differences. A percent exists only for rows in both
        // scans that had an old size, and the filter then decides whether the row is kept.
        row.Change = SignedChange(row.OldSize, row.NewSize);
        row.FilesChange = SignedChange(oldFiles, newFiles);
        if (row.Presence == GrowthPresence::Both && row.OldSize > 0)
            row.ChangePercent = static_cast<double>(row.Change) * 100.0 / static_cast<double>(row.OldSize);
        if (Shown(row, options.Filter)) rows.push_back(std::move(row));
    };
    // With subtrees, a directory that came or went with its parent is part of the
    // parent's line: a renamed tree is one gone and one new line.
    auto insideSame = [&](const std::string& path, const DirectoryFigures& here, const DirectoryFigures& other) {
        // Example: when "a" and "a/b" both appeared, "a/b" is skipped because its parent exists
        // here but not in the other scan. When "a" was in both scans, a new "a/b" gets its own
        // line.
        if (!options.Subtree || path.empty()) return false;
        const std::string_view parent = UnknownDirectories::ParentOf(path);
        return here.Find(parent) && !other.Find(parent);
    };
    for (size_t i = 0; i < shownNow.Directories.size(); ++i) {
        const std::string& path = shownNow.Directories[i].Path;
        const DirectoryFigures::Figures& fNow = shownNow.Rows[i];
        // Directories inside an unreadable one get no line of their own; they appear in the
        // closing list only through their outermost unreadable directory.
        if (fNow.Unknown) continue;
        const DirectoryFigures::Figures* fThen = shownThen.Find(path);
        if (fThen && fThen->Unknown) continue;
        if (!fThen) {
            if (!insideSame(path, shownNow, shownThen))
                add({path, GrowthPresence::Appeared, 0, fNow.Size}, 0, fNow.Files);
            continue;
        }
        add({path, GrowthPresence::Both, fThen->Size, fNow.Size}, fThen->Files, fNow.Files);
    }
    // What was there only then, in recorded order for a stable result.
    for (size_t i = 0; i < shownThen.Directories.size(); ++i) {
        const std::string& path = shownThen.Directories[i].Path;
        const DirectoryFigures::Figures& fThen = shownThen.Rows[i];
        if (fThen.Unknown || shownNow.Find(path) || insideSame(path, shownThen, shownNow)) continue;
        add({path, GrowthPresence::Vanished, fThen.Size, 0}, fThen.Files, 0);
    }
    // Only the filtered rows are sorted. The unreadable rows appended below keep path order and
    // pass through no filter.
    SortDirectories(rows, options.Sort);
    // Unknown directories are always named, after the others: they explain what the
    // figures leave out. The side that could be read shows what it held.
    for (const auto& [path, unreadableNow] : unknown.Outermost()) {
        DirectoryChange row;
        row.Path = path;
        row.Presence = unreadableNow ? GrowthPresence::UnreadableNow : GrowthPresence::UnreadableThen;
        const DirectoryFigures& readable = unreadableNow ? shownThen : shownNow;
        // A directory not recorded on the readable side gets 0 there, and the row's Change stays
        // 0.
        if (const DirectoryFigures::Figures* f = readable.Find(path)) {
            (unreadableNow ? row.OldSize : row.NewSize) = f->WholeSize;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void CompareLargeFiles(const RecordedScan& earlier, const RecordedScan& current, GrowthResult& result) {
    const UnknownDirectories unknown(earlier, current);
    auto known = [&unknown](const RecordedLargeFile& file) {
        // A large file counts as unknown when its directory, taken from its path, is an unreadable
        // directory or lies inside one.
        return !unknown.Covers(UnknownDirectories::ParentOf(file.Path));
    };
    std::unordered_map<std::string_view, const RecordedLargeFile*> before, after;
    // These map files by path; for a path listed twice, emplace keeps the first entry.
    for (const RecordedLargeFile& file : earlier.LargeFiles) before.emplace(file.Path, &file);
    for (const RecordedLargeFile& file : current.LargeFiles) after.emplace(file.Path, &file);
    for (const RecordedLargeFile& now : current.LargeFiles) {
        if (!known(now)) continue;
        auto found = before.find(now.Path);
        uint64_t oldSize = found == before.end() ? 0 : found->second->Size;
        LargeFileChange change{now.Path, oldSize, now.Size, SignedChange(oldSize, now.Size), now.Owner, now.Modified};
        // A file with the same size in both scans falls through every branch and is not listed.
        if (found == before.end()) {
            // Below the threshold, a file is here only as one that was large then.
            if (now.Size >= current.Summary.Threshold) result.NewLargeFiles.push_back(std::move(change));
        } else if (now.Size > oldSize) {
            result.GrownLargeFiles.push_back(std::move(change));
        } else if (now.Size < oldSize) {
            result.ShrunkLargeFiles.push_back(std::move(change));
        }
    }
    for (const RecordedLargeFile& then : earlier.LargeFiles)
        if (!after.count(then.Path) && known(then))
            result.VanishedLargeFiles.push_back(
                {then.Path, then.Size, 0, SignedChange(then.Size, 0), then.Owner, then.Modified});

    auto bySize = [](const LargeFileChange& a, const LargeFileChange& b) {
        // New and vanished files are ranked by their larger size, which is the side that is not 0.
        uint64_t sizeA = std::max(a.OldSize, a.NewSize), sizeB = std::max(b.OldSize, b.NewSize);
        return sizeA != sizeB ? sizeA > sizeB : a.Path < b.Path;
    };
    std::sort(result.NewLargeFiles.begin(), result.NewLargeFiles.end(), bySize);
    std::sort(result.VanishedLargeFiles.begin(), result.VanishedLargeFiles.end(), bySize);
    std::sort(result.GrownLargeFiles.begin(), result.GrownLargeFiles.end(),
              [](const LargeFileChange& a, const LargeFileChange& b) {
                  return a.Change != b.Change ? a.Change > b.Change : a.Path < b.Path;
              });
    std::sort(result.ShrunkLargeFiles.begin(), result.ShrunkLargeFiles.end(),
              [](const LargeFileChange& a, const LargeFileChange& b) {
                  // Ascending change puts the most negative first, so -500 comes before -20.
                  return a.Change != b.Change ? a.Change < b.Change : a.Path < b.Path;
              });
}

std::vector<OwnerChange> CompareOwners(const RecordedScan* earlier, const RecordedScan& current) {
    // The map is keyed by owner, so several entries for one owner are summed, and the rows start
    // out in name order.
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
        // Without an earlier scan every change is 0 and the old figures stay 0.
        row.Change = earlier ? SignedChange(row.OldSize, row.NewSize) : 0;
        rows.push_back(std::move(row));
    }
    // The sort is stable, so owners tied on both sizes keep name order.
    std::stable_sort(rows.begin(), rows.end(), [](const OwnerChange& a, const OwnerChange& b) {
        return a.NewSize != b.NewSize ? a.NewSize > b.NewSize : a.OldSize > b.OldSize;
    });
    return rows;
}

}  // namespace

// Example: then 0 and now UINT64_MAX differ by more than int64 can hold, which gives INT64_MAX.
int64_t SignedChange(uint64_t then, uint64_t now) { return Clamp(static_cast<Wide>(now) - static_cast<Wide>(then)); }

GrowthResult CompareGrowth(const RecordedScan* earlier, const RecordedScan& current, const GrowthCompareOptions& options) {
    GrowthResult result;
    result.HasEarlier = earlier != nullptr;
    GrowthTotals& totals = result.Totals;
    totals.NewFiles = current.Summary.Files;
    totals.NewSize = current.Summary.Size;
    totals.NewAllocated = current.Summary.Allocated;
    result.Owners = CompareOwners(earlier, current);
    // With no earlier scan, the directory and large-file lists stay empty and the changes stay 0.
    if (!earlier) return result;

    totals.OldFiles = earlier->Summary.Files;
    totals.OldSize = earlier->Summary.Size;
    totals.OldAllocated = earlier->Summary.Allocated;
    // These are set from the summaries first. CompareDirectories replaces both changes when some
    // directory could not be read, which is why it runs after them.
    totals.Change = SignedChange(totals.OldSize, totals.NewSize);
    totals.FilesChange = SignedChange(totals.OldFiles, totals.NewFiles);
    result.Directories = CompareDirectories(*earlier, current, options, totals);
    CompareLargeFiles(*earlier, current, result);
    return result;
}

}  // namespace quillory
