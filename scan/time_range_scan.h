#pragma once

#include "scan/file_scan.h"

namespace quillory {

// Files, and optionally directories, whose chosen time lies in [DateFrom, DateTo].
class TimeRangeScan : public FileScan {
public:
    explicit TimeRangeScan(ReportContext& context);

private:
    bool WantsFile(const WalkEntry& entry, std::string_view extension) const override;
    bool AcceptsFile(const EntryFacts& facts) const override;
    bool WantsDirectory(const WalkEntry&) override;
    bool AcceptsDirectory(const EntryFacts& facts) override { return InRange(facts); }
    // Sorted by a time or size, directories and files mix.
    bool DirectoriesFirst(SortKey key) const override { return key == SortKey::Name || key == SortKey::Type; }
    unsigned FactsNeeded() const override;
    bool InRange(const EntryFacts& facts) const;
    bool ValidDateType() const;

    const TimeRangeOptions& range_;
};

}  // namespace quillory
