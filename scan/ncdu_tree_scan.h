// The whole tree, every file and directory, as an ncdu export needs it: names,
// apparent and allocated sizes, inode and device. Entries are kept in the walk's
// order (a directory before its contents, each subtree in one stretch), compactly,
// with names once in one buffer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/pod_array.h"
#include "scan/scan_base.h"

namespace quillory {

struct NcduEntry {
    enum Flag : uint8_t {
        kDirectory = 1 << 0,
        kNotRegular = 1 << 1,  // neither a regular file nor a directory
        kReadError = 1 << 2,   // a directory that could not be read
        kOtherFs = 1 << 3,     // a directory on another file system that was not entered
        kNoFacts = 1 << 4,     // its facts could not be read
        kHardLink = 1 << 5,    // a file with more than one name: ncdu counts its inode once
    };
    uint64_t ApparentSize = 0;
    uint64_t DiskSize = 0;
    uint64_t Inode = 0;
    uint64_t Device = 0;
    uint64_t NameOffset = 0;
    uint32_t NameLength = 0;
    uint32_t Parent = 0;  // the base is its own parent
    uint8_t Flags = 0;

    bool Has(Flag f) const { return (Flags & f) != 0; }
};

class NcduTreeScan : public ScanBase, private TreeWalkClient {
public:
    explicit NcduTreeScan(ReportContext& context);

    size_t GetEntryCount() const { return entries_.size(); }
    const NcduEntry& Entry(size_t i) const { return entries_[i]; }
    std::string_view NameOf(const NcduEntry& e) const { return {names_.data() + e.NameOffset, e.NameLength}; }
    uint64_t GetTotalFiles() const { return totalFiles_; }
    uint64_t GetTotalAllocated() const { return totalAllocated_; }

private:
    void Gather() override;
    void OnDirectoryStart(const WalkDirectory& dir) override;
    void OnDirectoryEnd(const WalkDirectory&) override;
    void OnFile(const WalkDirectory& dir, const WalkEntry& entry) override;
    bool OnDirectory(const WalkDirectory& dir, const WalkEntry& entry) override;
    bool WalksSubdirectories() const override { return true; }

    uint32_t Add(std::string_view name, uint32_t parent, uint8_t flags);

    PodArray<NcduEntry> entries_;
    PodArray<char> names_;
    std::vector<uint32_t> open_;  // the directories being listed, base first
    uint32_t lastDirectory_ = 0;  // the directory the walk was last told of
    uint64_t totalFiles_ = 0;
    uint64_t totalAllocated_ = 0;
};

}  // namespace quillory
