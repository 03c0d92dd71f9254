// Gathers, during a walk, what a scan leaves in the history: per directory the files
// directly in it, their size and allocated size; each file at or above the recording
// threshold; and per owning user, files and size.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "history/history_records.h"
#include "platform/owners.h"

namespace quillory {

struct EntryFacts;
struct FoldedFiles;

class HistoryCollector {
public:
    // Without keepDirectories the scan's directories are left to the caller, which
    // records them from records of its own; the rest is gathered all the same.
    HistoryCollector(std::string baseDirectory, uint64_t threshold, bool keepDirectories = true);

    // directoryText is the directory as the walk names it: the base, or below it.
    void EnterDirectory(const std::string& directoryText);
    void LeaveDirectory();
    void AddFile(const std::string& directoryText, std::string_view name, const EntryFacts& facts);
    // Whether AddFile of the file only adds it up (it is no large file, nor one
    // watched), so that it may come in a sum (AddFiles). Reads only what the walk
    // leaves alone, for the walk's other threads.
    bool OnlyAddsUp(std::string_view name, const EntryFacts& facts) const;
    void AddFiles(const FoldedFiles& files);

    // Files that were large in an earlier scan (paths below the base): found below
    // the threshold now, they are kept among the large files all the same, so that a
    // comparison can tell "shrank below" from gone. The history leaves them out.
    void Watch(const std::vector<RecordedLargeFile>& files);

    // The scan, summed up, with host and time as given. Leaves the collector empty.
    RecordedScan Finish(const std::string& host, int64_t time);

private:
    struct OwnerTotal {
        uint64_t Files = 0;
        uint64_t Size = 0;
    };

    std::string_view BelowBase(const std::string& directoryText) const;
    // Files of the directory being walked, into its row and the scan's totals.
    void AddSizes(uint64_t files, uint64_t size, uint64_t allocated);

    std::string base_;
    uint64_t threshold_;
    bool keepDirectories_;
    uint64_t files_ = 0;
    uint64_t size_ = 0;
    uint64_t allocated_ = 0;
    RecordedDirectories directories_;
    std::vector<uint32_t> open_;  // position in directories_ per level being walked (0: not kept)
    std::vector<RecordedLargeFile> largeFiles_;
    std::unordered_map<uid_t, OwnerTotal> owners_;
    // Watched paths, and their last names for a quick test of every file.
    std::unordered_set<std::string> watched_;
    std::unordered_set<std::string> watchedNames_;
    // One process's names, shared by its scans (one walk at a time): a list of ten
    // thousand bases would otherwise read the account database ten thousand times.
    static OwnerLookup& Names();
};

}  // namespace quillory
