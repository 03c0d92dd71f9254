// What one Directory Size scan leaves in the history, as plain values that the
// scanner fills and the Growth comparison reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/pod_array.h"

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

// The directories of a scan, in the order of the walk, each as its parent's position
// and its own name, the names back to back in one buffer: a scan has tens of
// thousands of directories and each path repeats its parent's, so a directory takes
// 32 bytes and its name. Positions count from 1, as the history file numbers them.
class RecordedDirectories {
public:
    struct Row {
        uint32_t Parent = 0;   // the parent's position; 0 when the name is the whole path
        uint32_t NameEnd = 0;  // in the buffer; the name starts where the previous one ends
        uint64_t Files = 0;
        uint64_t Size = 0;
        uint64_t Allocated = 0;
    };

    // Appends a directory below the one at position parent (0: at the top, the name
    // being its whole path) and returns its position.
    uint32_t Add(uint32_t parent, std::string_view name);

    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    Row& operator[](size_t i) { return rows_[i]; }
    const Row& operator[](size_t i) const { return rows_[i]; }
    std::string_view Name(size_t i) const;
    std::string Path(size_t i) const;
    void clear() {
        rows_.clear();
        names_.clear();
    }

    // Whole paths, in order: the form two scans are compared in.
    std::vector<RecordedDirectory> WithPaths() const;
    // From whole paths: each is stored below the directory that is its parent. A
    // parent not among them, the base ("") and a path with a leading "/" leave the
    // whole path in the name, so that the paths come back as the same bytes.
    static RecordedDirectories FromPaths(const std::vector<RecordedDirectory>& directories);

private:
    PodArray<Row> rows_;
    PodArray<char> names_;
};

static_assert(sizeof(RecordedDirectories::Row) == 32);

// Directories as the store writes them, row by row: a scan's RecordedDirectories, or
// the records of a report that keeps its directories in a form of its own, so that
// they need not be held twice while the scan is recorded.
class DirectoryRowSource {
public:
    virtual ~DirectoryRowSource() = default;
    virtual size_t RowCount() const = 0;
    // Row i, at position i + 1; its name in name.
    virtual RecordedDirectories::Row RowAt(size_t i, std::string_view& name) const = 0;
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
// Scans recorded before the counting was kept counted every name of a file and walked
// into every file system below the base.
inline constexpr const char* kCountingOfOldScans = "links=each";

struct ScanSummary {
    int64_t Id = 0;        // given by the store
    std::string Base;      // the base directory, canonical and absolute
    std::string Host;
    int64_t Time = 0;      // seconds since 1970 UTC
    uint64_t Files = 0;
    uint64_t Size = 0;
    uint64_t Allocated = 0;
    uint64_t Threshold = kDefaultRecordingThreshold;  // of the large files recorded
    // The file system that held the base: its type and device (the mount's source);
    // empty in scans recorded before they were kept.
    std::string FsType;
    std::string Device;
    // How the walk counted space ("links=once", "links=each", and ";one-fs" when it kept
    // to the base's file system): scans counted otherwise are not compared.
    std::string Counting = kCountingOfOldScans;
};

struct RecordedScan {
    ScanSummary Summary;
    RecordedDirectories Directories;
    std::vector<RecordedLargeFile> LargeFiles;
    std::vector<RecordedOwner> Owners;
    // Directories that could not be read (below the base, as directory paths are):
    // what is in them is unknown, not gone.
    std::vector<std::string> Unreadable;
};

}  // namespace quillory
