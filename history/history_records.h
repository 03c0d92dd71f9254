// What one Directory Size scan leaves in the history, as plain values that the
// scanner fills and the Growth comparison reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillory {

// Files at or above this size are recorded one by one.
inline constexpr uint64_t kDefaultRecordingThreshold = 100000000;

// Paths below the base are relative to it, without a leading "/"; the base itself is
// "". They are kept as the bytes the file system gave, valid UTF-8 or not.
struct RecordedDirectory {
    std::string Path;
    uint64_t Files = 0;
    uint64_t Size = 0;
    uint64_t Allocated = 0;
};

struct RecordedLargeFile {
    std::string Path;
    uint64_t Size = 0;
    std::string Owner;      // as the Owner column names it
    int64_t Modified = 0;   // seconds since 1970 UTC
};

struct RecordedOwner {
    std::string Owner;
    uint64_t Files = 0;
    uint64_t Size = 0;
};

// The summary line of a scan, as listed.
struct ScanSummary {
    int64_t Id = 0;        // given by the store
    std::string Base;      // the base directory as scanned
    std::string Host;
    int64_t Time = 0;      // seconds since 1970 UTC
    uint64_t Files = 0;
    uint64_t Size = 0;
    uint64_t Allocated = 0;
    uint64_t Threshold = kDefaultRecordingThreshold;  // of the large files recorded
};

struct RecordedScan {
    ScanSummary Summary;
    std::vector<RecordedDirectory> Directories;
    std::vector<RecordedLargeFile> LargeFiles;
    std::vector<RecordedOwner> Owners;
};

}  // namespace quillory
