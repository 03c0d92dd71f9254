// Progress of the running scan, read by the window on a timer.
#pragma once

#include <atomic>
#include <cstdint>

namespace quillory {

struct ScanProgress {
    std::atomic<uint64_t> EntriesSeen{0};
};

ScanProgress& Progress();

}  // namespace quillory
