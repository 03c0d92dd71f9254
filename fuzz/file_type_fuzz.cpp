// Any file-type text gives a pattern list without a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "scan/file_listing_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& pattern : quillory::FileListingScan::PatternsOf(text))
        if (pattern.empty()) __builtin_trap();
    return 0;
}
