// Opening a file that a user named, to read it whole.
#pragma once

#include <cstdint>
#include <string>

namespace quillory {

struct OpenedRegularFile {
    int Fd = -1;              // the caller closes it
    uint64_t Size = 0;        // st_size when opened
    const char* Kind = "";    // what it is instead, when it is not a regular file
    int Error = 0;            // errno: why it could not be opened or examined
};

// Opens path for reading only when it is a regular file. A FIFO, device, socket or
// directory is refused with its Kind ("a FIFO", "a device"...) and is never waited
// on: the open does not block, and a device is not even opened (opening some has
// effects, a tape rewinds).
OpenedRegularFile OpenRegularFile(const std::string& path);

}  // namespace quillory
