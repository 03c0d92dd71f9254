// The directories of a recorded scan as a tree for pictures: each directory's
// whole subtree summed from the per-directory records, and what it held in an
// earlier scan of the same base. Everything pictures read from the history goes
// through here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/history_records.h"
#include "history/history_store.h"

namespace quillory {

struct ScanTreeNode {
    std::string Path;        // below the base, no leading "/"; "" for the base
    std::string Name;        // the last part of Path ("" for the base)
    uint32_t Parent = 0;     // node 0, the base, is its own parent
    uint64_t OwnFiles = 0, OwnSize = 0;  // files directly inside
    uint64_t Files = 0, Size = 0, Allocated = 0;  // the whole subtree
    bool InEarlier = false;  // false: new since the compared scan (or nothing compared)
    uint64_t EarlierSize = 0;  // the whole subtree then
    bool Unknown = false;    // could not be read: its size is not known, never taken as 0
    bool EarlierUnknown = false;  // could not be read in the compared scan: neither new nor changed
};

struct ScanTree {
    ScanSummary Scan;
    std::optional<ScanSummary> Earlier;
    std::vector<ScanTreeNode> Nodes;     // node 0 is the base
    // Children of n: ChildList[ChildStart[n] .. ChildStart[n + 1]), largest first.
    std::vector<uint32_t> ChildStart;
    std::vector<uint32_t> ChildList;
};

// From recorded scans; earlier may be null. Sizes that would pass 2^64 stay at the
// largest value.
ScanTree BuildScanTree(const RecordedScan& scan, const RecordedScan* earlier);

// The bases with recorded scans in the history (file or database), the one scanned
// last first.
std::string ListRecordedBases(const HistoryPlace& history, std::vector<std::string>& bases);

// The scans of base (any spelling of it) in the history, oldest first.
std::string ListBaseScans(const HistoryPlace& history, const std::string& base, std::vector<ScanSummary>& scans);

// The scan scanId (or the newest of base when none is given) and the one of the
// same base and host before it, from the history.
std::string LoadScanTree(const HistoryPlace& history, const std::string& base, std::optional<int64_t> scanId,
                         ScanTree& tree);

// Sizes over time: the totals of every scan of base since a time and the ten
// top-level directories that changed most between the first and the last of them.
struct GrowthSeries {
    std::vector<ScanSummary> Scans;  // oldest first
    struct Line {
        std::string Path;
        int64_t Change = 0;
        // One per scan; empty where the directory was not there or not readable.
        std::vector<std::optional<uint64_t>> Sizes;
    };
    std::vector<Line> Top;  // largest change (grown or shrunk) first
};
std::string LoadGrowthSeries(const HistoryPlace& history, const std::string& base, int64_t since,
                             size_t topCount, GrowthSeries& series);

}  // namespace quillory
