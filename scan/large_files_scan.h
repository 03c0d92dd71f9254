#pragma once

#include "scan/file_scan.h"

namespace quillory {

// The files whose size is equal to or greater than the threshold.
class LargeFilesScan : public FileScan {
public:
    explicit LargeFilesScan(ReportContext& context);

private:
    bool WantsFile(const WalkEntry& entry, std::string_view extension) const override;
    bool AcceptsFile(const EntryFacts& facts) const override;

    const LargeFilesOptions& large_;
};

}  // namespace quillory
