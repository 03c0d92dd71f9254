// Any base-directory list splits into lines with no line end left in them.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "batch/batch_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream list(std::string(reinterpret_cast<const char*>(data), size));
    quillory::ForEachListLine(list, [](const std::string& line) {
        if (line.find('\n') != std::string::npos) __builtin_trap();
        return true;
    });
    return 0;
}
