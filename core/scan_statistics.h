// Counts, time stamps and column widths that a scan leaves for the writer.
#pragma once

#include <cstdint>
#include <string>

namespace quillory {

struct ScanStatistics {
    uint64_t EntriesSearched = 0;
    int64_t SearchStartTime = 0;
    int64_t SortStartTime = 0;
    int64_t SortEndTime = 0;
    int64_t ReportEndTime = 0;
    std::string VolumeComputerName;
    size_t ComputerNameWidth = 0;
    size_t SizeWidth = 0;
    size_t CompressedSizeWidth = 0;
    size_t OwnerWidth = 0;
    size_t FileCountWidth = 0;
};

}  // namespace quillory
