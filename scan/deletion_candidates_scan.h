#pragma once

#include "scan/file_scan.h"

namespace quillory {

// Files that may be deletable: tilde names, *.tmp (both only when not written
// today), *.bak, *.gid, *.fts and *.zip.
class DeletionCandidatesScan : public FileScan {
public:
    explicit DeletionCandidatesScan(ReportContext& context);

private:
    bool WantsFile(const WalkEntry& entry, std::string_view extension) const override;
    bool AcceptsFile(const EntryFacts& facts) const override;
    void OnListingStart() override;
    // Candidates are picked by name; only theirs are read.
    bool FactsOfEveryEntry() const override { return false; }

    const DeletionCandidatesOptions& deletion_;
    // The file qualifies only if not last written today: set by WantsFile for the
    // AcceptsFile that follows it (this kind reads facts by name, and its walk is
    // never shared between threads).
    mutable bool needsOldDate_ = false;
    int today_ = 0;              // local date as yyyymmdd, taken per directory
};

// Local calendar date of a time as yyyymmdd; 0 when it cannot be converted.
int LocalDateKey(int64_t seconds);

}  // namespace quillory
