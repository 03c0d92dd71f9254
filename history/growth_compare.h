// What changed between an earlier scan of a base and the current one: per directory,
// per large file, per owner and in total. Pure: no files, no clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/history_records.h"

namespace quillory {

// UnreadableThen / UnreadableNow: a directory one of the scans could not read; its
// contents are unknown there, so it is neither new nor gone, and its subtree is left
// out of every figure of both scans.
enum class GrowthPresence { Both, Appeared, Vanished, UnreadableThen, UnreadableNow };
enum class GrowthSort { Change, Path, Size };

// Which changed directories are shown. A directory whose size and file count are the
// same in both scans is never shown; without any limit every other one is.
// Appeared and vanished directories pass the percent limit (their change has no
// percent, and is the whole directory).
struct GrowthFilter {
    std::optional<uint64_t> MinChangeBytes;    // |change| >= this
    std::optional<uint64_t> MinChangeHundredths;  // of a percent: |change| * 10000 >= this * old size
    // With both limits given: Either shows a directory that passes one of them,
    // Both only one that passes both.
    enum class Mode { Either, Both } Combine = Mode::Either;
};

struct GrowthCompareOptions {
    GrowthFilter Filter;
    // Each directory's figures are its whole subtree (as the detailed Directory Size
    // report totals it), or only the files directly in it. With subtrees, a directory
    // that appeared or vanished inside one that did too is not listed again.
    bool Subtree = true;
    GrowthSort Sort = GrowthSort::Change;
};

struct DirectoryChange {
    std::string Path;
    GrowthPresence Presence = GrowthPresence::Both;
    uint64_t OldSize = 0;   // 0 when appeared or unreadable then
    uint64_t NewSize = 0;   // 0 when vanished or unreadable now
    int64_t Change = 0;     // NewSize - OldSize, clamped to the int64 range
    std::optional<double> ChangePercent;  // only when present in both and OldSize > 0
    int64_t FilesChange = 0;
};

struct LargeFileChange {
    std::string Path;
    uint64_t OldSize = 0;   // 0 for a new file
    uint64_t NewSize = 0;   // 0 for a vanished file
    int64_t Change = 0;
    std::string Owner;      // as now, or as then for a vanished file
    int64_t Modified = 0;   // likewise
};

struct OwnerChange {
    std::string Owner;
    uint64_t OldFiles = 0, NewFiles = 0;
    uint64_t OldSize = 0, NewSize = 0;
    int64_t Change = 0;
};

struct GrowthTotals {
    uint64_t OldFiles = 0, NewFiles = 0;
    uint64_t OldSize = 0, NewSize = 0;
    uint64_t OldAllocated = 0, NewAllocated = 0;
    int64_t Change = 0;
    int64_t FilesChange = 0;
};

struct GrowthResult {
    bool HasEarlier = false;  // false: the first scan of its base, nothing compared
    std::vector<DirectoryChange> Directories;    // filtered and sorted
    std::vector<LargeFileChange> NewLargeFiles;      // largest first
    std::vector<LargeFileChange> VanishedLargeFiles; // largest first
    std::vector<LargeFileChange> GrownLargeFiles;    // largest growth first
    // Shrunk, largest loss first; those now below the threshold among them too (the
    // current scan carries them below it, as watched for).
    std::vector<LargeFileChange> ShrunkLargeFiles;
    std::vector<OwnerChange> Owners;                 // largest now first
    GrowthTotals Totals;  // Change and FilesChange leave out unreadable subtrees
};

// earlier is null for the first scan of a base. Paths are matched byte for byte.
// What lies in a directory either scan could not read is compared nowhere: not per
// directory, not among large files, not in the totals' change.
GrowthResult CompareGrowth(const RecordedScan* earlier, const RecordedScan& current, const GrowthCompareOptions& options);

// now - then, clamped to the int64 range.
int64_t SignedChange(uint64_t then, uint64_t now);

}  // namespace quillory
