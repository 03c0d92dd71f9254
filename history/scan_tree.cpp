/*
 * Turns recorded scans into the trees and growth series that pictures draw. A scan's flat
 * directory rows are linked by path into a PathTree and then walked deepest first, so each subtree
 * total is complete before it is added to its parent. BuildScanTree adds sizes from an earlier
 * scan, matched by path, and a child index sorted by size. The loaders open the history with
 * ExistingOnly, pick scans through ListScans and PreviousScan, load them with LoadScan, and return
 * an error string that is empty on success.
 */
#include "history/scan_tree.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "history/growth_compare.h"
#include "history/history_path.h"
#include "history/history_store.h"

namespace quillory {

namespace {

// Clamps instead of wrapping: (2^64 - 2) + 5 gives the maximum, not 3.
uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
    uint64_t sum;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<uint64_t>::max() : sum;
}

// Whole paths of a scan's directories with each one's parent among them, found by
// path: a parent's path is always shorter, so however the rows were stored the
// links form a tree. A directory whose parent is missing hangs below the nearest
// ancestor there is, or the base. Index 0 is the base, made up when not recorded.
struct PathTree {
    std::vector<std::string> Paths;
    std::vector<uint32_t> Row;     // the recorded row, or UINT32_MAX for a base made up
    // The node index of the nearest recorded ancestor; 0 for the base itself and for directories
    // with no recorded ancestor.
    std::vector<uint32_t> Parent;
};

// Only the first row with an empty path becomes the base's row; a later one becomes an ordinary
// node whose parent stays 0.
PathTree TreeOf(const RecordedDirectories& dirs) {
    PathTree tree;
    tree.Paths.reserve(dirs.size() + 1);
    // Slot 0 is reserved for the base before any row is read, so the base's index does not depend
    // on where its row was stored.
    tree.Paths.emplace_back();
    tree.Row.push_back(UINT32_MAX);
    for (uint32_t i = 0; i < dirs.size(); ++i) {
        std::string path = dirs.Path(i);
        if (path.empty() && tree.Row[0] == UINT32_MAX) {
            tree.Row[0] = i;
            continue;
        }
        tree.Paths.push_back(std::move(path));
        tree.Row.push_back(i);
    }
    // Keys view the strings in tree.Paths, which does not grow after this point, so the views stay
    // valid. Where a path appears twice, emplace keeps the first node, and children link to that
    // one.
    std::unordered_map<std::string_view, uint32_t> index;
    index.reserve(tree.Paths.size());
    for (uint32_t n = 1; n < tree.Paths.size(); ++n) index.emplace(tree.Paths[n], n);
    tree.Parent.assign(tree.Paths.size(), 0);
    for (uint32_t n = 1; n < tree.Paths.size(); ++n) {
        std::string_view path = tree.Paths[n];
        // Tries each prefix that ends at a slash, longest first, and takes the first one recorded:
        // for "a/b/c" with only "a" recorded, "a/b" misses and "a" is found. slash > 0 stops
        // before the empty prefix, which is left to the default parent 0.
        for (size_t slash = path.rfind('/'); slash != std::string_view::npos && slash > 0; slash = path.rfind('/', slash - 1)) {
            const auto found = index.find(path.substr(0, slash));
            if (found != index.end()) {
                tree.Parent[n] = found->second;
                break;
            }
        }
    }
    return tree;
}

// Children before parents: longer paths first.
std::vector<uint32_t> DeepestFirst(const PathTree& tree) {
    std::vector<uint32_t> order(tree.Paths.size());
    std::iota(order.begin(), order.end(), 0);
    // A parent's path is strictly shorter, so sorting by length, longest first, puts every child
    // ahead of its parent and node 0 last. stable_sort keeps index order among paths of equal
    // length.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return tree.Paths[a].size() > tree.Paths[b].size(); });
    return order;
}

// Starts from each recorded row's own size, with 0 for a made-up base, then adds each node into
// its parent in DeepestFirst order. The result maps each path to its whole subtree.
std::unordered_map<std::string, uint64_t> SubtreeSizes(const RecordedDirectories& dirs) {
    const PathTree tree = TreeOf(dirs);
    std::vector<uint64_t> size(tree.Paths.size(), 0);
    for (uint32_t n = 0; n < tree.Paths.size(); ++n)
        if (tree.Row[n] != UINT32_MAX) size[n] = dirs[tree.Row[n]].Size;
    for (uint32_t n : DeepestFirst(tree))
        if (n != 0) size[tree.Parent[n]] = SaturatingAdd(size[tree.Parent[n]], size[n]);
    std::unordered_map<std::string, uint64_t> sizes;
    sizes.reserve(tree.Paths.size());
    for (uint32_t n = 0; n < tree.Paths.size(); ++n) sizes.emplace(tree.Paths[n], size[n]);
    return sizes;
}

// Whether path, or a directory below it, could not be read in scan: then its subtree's
// size is not known.
bool HoldsUnreadable(const RecordedScan& scan, std::string_view path) {
    // The empty path is the base, which contains every entry, so any entry counts. Otherwise the
    // '/' check keeps "ab" from counting as below "a", while "a/x" counts.
    for (const std::string& u : scan.Unreadable)
        if (path.empty() || u == path || (u.size() > path.size() && u.compare(0, path.size(), path) == 0 && u[path.size()] == '/'))
            return true;
    return false;
}

// Exact match only, unlike HoldsUnreadable: a directory is not marked because something below it
// was unreadable.
bool WasUnreadable(const RecordedScan& scan, const std::string& path) {
    return std::find(scan.Unreadable.begin(), scan.Unreadable.end(), path) != scan.Unreadable.end();
}

}  // namespace

ScanTree BuildScanTree(const RecordedScan& scan, const RecordedScan* earlier) {
    ScanTree result;
    result.Scan = scan.Summary;
    if (earlier) result.Earlier = earlier->Summary;
    const PathTree tree = TreeOf(scan.Directories);
    const size_t count = tree.Paths.size();
    result.Nodes.resize(count);
    for (uint32_t n = 0; n < count; ++n) {
        ScanTreeNode& node = result.Nodes[n];
        node.Path = tree.Paths[n];
        const size_t slash = node.Path.rfind('/');
        // The text after the last slash, or the whole path for a top-level directory.
        node.Name = slash == std::string::npos ? node.Path : node.Path.substr(slash + 1);
        node.Parent = tree.Parent[n];
        if (tree.Row[n] != UINT32_MAX) {
            const RecordedDirectories::Row& row = scan.Directories[tree.Row[n]];
            node.OwnFiles = row.Files;
            node.OwnSize = row.Size;
            node.Allocated = row.Allocated;
        }
        // Files and Size start at the node's own values and Allocated at its row's value; the loop
        // below adds each child's subtree into them.
        node.Files = node.OwnFiles;
        node.Size = node.OwnSize;
        node.Unknown = WasUnreadable(scan, node.Path);
    }
    for (uint32_t n : DeepestFirst(tree)) {
        if (n == 0) continue;
        ScanTreeNode& parent = result.Nodes[tree.Parent[n]];
        const ScanTreeNode& node = result.Nodes[n];
        parent.Files = SaturatingAdd(parent.Files, node.Files);
        parent.Size = SaturatingAdd(parent.Size, node.Size);
        parent.Allocated = SaturatingAdd(parent.Allocated, node.Allocated);
    }
    if (earlier) {
        // The earlier scan is summed on its own tree and matched by path string. A moved or
        // renamed directory therefore shows as new, and its old size is not carried over.
        const std::unordered_map<std::string, uint64_t> before = SubtreeSizes(earlier->Directories);
        for (ScanTreeNode& node : result.Nodes) {
            // Unreadable then is not new now: what it held is unknown.
            node.EarlierUnknown = WasUnreadable(*earlier, node.Path);
            const auto found = before.find(node.Path);
            if (found == before.end()) continue;
            node.InEarlier = true;
            node.EarlierSize = found->second;
        }
    }

    // Builds the children as one flat list. Counts per parent become running sums in ChildStart,
    // and every node but 0 has exactly one parent, hence count - 1 entries. Base children 2 and 3,
    // with node 1 under 2: counts {2,0,1,0}, starts {0,2,2,3,3}.
    std::vector<uint32_t> childCount(count + 1, 0);
    for (uint32_t n = 1; n < count; ++n) ++childCount[tree.Parent[n]];
    result.ChildStart.assign(count + 1, 0);
    for (uint32_t n = 0; n < count; ++n) result.ChildStart[n + 1] = result.ChildStart[n] + childCount[n];
    result.ChildList.resize(count > 0 ? count - 1 : 0);
    std::vector<uint32_t> next(result.ChildStart.begin(), result.ChildStart.end() - 1);
    for (uint32_t n = 1; n < count; ++n) result.ChildList[next[tree.Parent[n]]++] = n;
    // Each range is ordered by subtree Size, largest first; equal sizes stay in index order.
    for (uint32_t n = 0; n < count; ++n)
        std::stable_sort(result.ChildList.begin() + result.ChildStart[n], result.ChildList.begin() + result.ChildStart[n + 1],
                         [&](uint32_t a, uint32_t b) { return result.Nodes[a].Size > result.Nodes[b].Size; });
    return result;
}

// ListScans returns the oldest first, so walking backward and keeping each base's first appearance
// puts the most recently scanned base first.
std::string ListRecordedBases(const HistoryPlace& history, std::vector<std::string>& bases) {
    bases.clear();
    HistoryStore store;
    std::string error = store.OpenPlace(history, HistoryStore::OpenMode::ExistingOnly);
    if (!error.empty()) return error;
    std::vector<ScanSummary> scans;
    if (!(error = store.ListScans(scans)).empty()) return error;
    for (auto it = scans.rbegin(); it != scans.rend(); ++it)
        if (std::find(bases.begin(), bases.end(), it->Base) == bases.end()) bases.push_back(it->Base);
    return "";
}

std::string ListBaseScans(const HistoryPlace& history, const std::string& base, std::vector<ScanSummary>& scans) {
    HistoryStore store;
    std::string error = store.OpenPlace(history, HistoryStore::OpenMode::ExistingOnly);
    if (!error.empty()) return error;
    return store.ListScans(scans, CanonicalBase(base));
}

std::string LoadScanTree(const HistoryPlace& history, const std::string& typedBase, std::optional<int64_t> scanId,
                         ScanTree& tree) {
    // Scans are recorded under the real path of their base, whatever spelling ran them.
    const std::string base = CanonicalBase(typedBase);
    HistoryStore store;
    std::string error = store.OpenPlace(history, HistoryStore::OpenMode::ExistingOnly);
    if (!error.empty()) return error;
    std::vector<ScanSummary> scans;
    if (!(error = store.ListScans(scans, base)).empty()) return error;
    // The loop keeps the last match. With no scanId that is the newest scan; with an id it is the
    // scan of that id.
    auto chosen = scans.end();
    for (auto it = scans.begin(); it != scans.end(); ++it)
        if (!scanId || it->Id == *scanId) chosen = it;
    if (chosen == scans.end()) return "no recorded scan of " + base + " in " + store.Name();
    RecordedScan current;
    if (!(error = store.LoadScan(chosen->Id, current)).empty()) return error;
    std::optional<ScanSummary> previous;
    // The host and counting of the chosen scan are passed, so only scans that counted space the
    // same way on the same host are compared. The chosen id is passed so the scan is not found as
    // its own predecessor.
    if (!(error = store.PreviousScan(base, chosen->Host, chosen->Counting, chosen->Time, chosen->Id, previous)).empty()) return error;
    std::optional<RecordedScan> earlier;
    if (previous) {
        earlier.emplace();
        if (!(error = store.LoadScan(previous->Id, *earlier)).empty()) return error;
    }
    tree = BuildScanTree(current, earlier ? &*earlier : nullptr);
    return "";
}

std::string LoadGrowthSeries(const HistoryPlace& history, const std::string& base, int64_t since,
                             size_t topCount, GrowthSeries& series) {
    // Reset first, so an error or an empty result leaves no figures from an earlier call.
    series = GrowthSeries{};
    HistoryStore store;
    std::string error = store.OpenPlace(history, HistoryStore::OpenMode::ExistingOnly);
    if (!error.empty()) return error;
    std::vector<ScanSummary> scans;
    if (!(error = store.ListScans(scans, CanonicalBase(base))).empty()) return error;
    // One host's scans: a history shared by several hosts holds other trees of the same
    // name. The host of the newest scan is the one drawn, and only the scans that
    // counted space as it did (hard links, file systems): the others' figures differ.
    const std::string host = scans.empty() ? std::string() : scans.back().Host;
    const std::string counting = scans.empty() ? std::string() : scans.back().Counting;
    for (const ScanSummary& s : scans)
        if (s.Time >= since && s.Host == host && s.Counting == counting) series.Scans.push_back(s);
    if (series.Scans.empty()) return "";

    // The top-level directories only: they do not contain one another, so their
    // sizes may be stacked.
    std::vector<std::unordered_map<std::string, uint64_t>> sizes;
    for (const ScanSummary& s : series.Scans) {
        RecordedScan scan;
        if (!(error = store.LoadScan(s.Id, scan)).empty()) return error;
        std::unordered_map<std::string, uint64_t> all = SubtreeSizes(scan.Directories);
        std::unordered_map<std::string, uint64_t> top;
        // A directory that could not be read in full has no size in that scan: a gap
        // in its line, never a zero.
        for (auto& [path, size] : all)
            if (!path.empty() && path.find('/') == std::string::npos && !HoldsUnreadable(scan, path))
                top.emplace(path, size);
        sizes.push_back(std::move(top));
    }
    // Change runs from the first kept scan to the last. A directory missing from the first counts
    // up from 0, and one missing from the last counts down to 0.
    std::unordered_map<std::string, int64_t> change;
    for (const auto& [path, size] : sizes.back()) {
        const auto then = sizes.front().find(path);
        change[path] = SignedChange(then == sizes.front().end() ? 0 : then->second, size);
    }
    for (const auto& [path, size] : sizes.front())
        if (!sizes.back().count(path)) change[path] = SignedChange(size, 0);
    std::vector<std::pair<std::string, int64_t>> ranked(change.begin(), change.end());
    // Negating in unsigned arithmetic gives the size of any change, INT64_MIN included, without
    // signed overflow.
    auto magnitude = [](int64_t v) { return v < 0 ? -static_cast<uint64_t>(v) : static_cast<uint64_t>(v); };
    // Equal magnitudes are ordered by path, so the ranking does not depend on hash map order.
    std::sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
        return magnitude(a.second) != magnitude(b.second) ? magnitude(a.second) > magnitude(b.second) : a.first < b.first;
    });
    // A directory present only in scans between the first and the last has no entry in change and
    // is never ranked.
    if (ranked.size() > topCount) ranked.resize(topCount);
    for (const auto& [path, delta] : ranked) {
        GrowthSeries::Line line{path, delta, {}};
        for (const auto& scanSizes : sizes) {
            const auto found = scanSizes.find(path);
            // One entry per kept scan, in the order of series.Scans, with nullopt where the
            // directory had no size.
            line.Sizes.push_back(found == scanSizes.end() ? std::nullopt : std::optional<uint64_t>(found->second));
        }
        series.Top.push_back(std::move(line));
    }
    return "";
}

}  // namespace quillory
