#pragma once

#include <string>
#include <vector>

#include "scan/file_scan.h"

namespace quillory {

// The files of the chosen type, and optionally the directories.
class FileListingScan : public FileScan {
public:
    explicit FileListingScan(ReportContext& context);

    // The extensions between the parentheses of a file-type text; empty for all files.
    static std::vector<std::string> PatternsOf(const std::string& fileType);

private:
    bool WantsFile(const WalkEntry& entry, std::string_view extension) const override;
    bool WantsDirectory(const WalkEntry&) override;
    bool DirectoriesFirst(SortKey) const override { return true; }

    const FileListingOptions& listing_;
    std::vector<std::string> patterns_;
};

// Hidden and system filters shared by the kinds that have them.
bool PassesHiddenAndSystem(const CommonReportOptions& options, const WalkEntry& entry);

}  // namespace quillory
