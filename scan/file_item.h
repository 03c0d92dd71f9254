// The item of the four file reports as the writer reads it. The scan keeps items
// more compactly (scan/file_scan.h): texts once in the scan, and only the times the
// report shows or sorts by.
#pragma once

#include <cstdint>

#include "core/file_time.h"

namespace quillory {

struct FileItem {
    enum Flag : uint8_t {
        kDirectory = 1 << 0,  // EntryKind "D"
        kHidden = 1 << 1,
        kSystem = 1 << 2,
        kReadOnly = 1 << 3,
        kArchive = 1 << 4,
        kCompressed = 1 << 5,
    };

    uint64_t Size = 0;  // the compressed size of a kCompressed item is kept beside the table
    FileTime DateModified = kUnknownFileTime;  // unknown as well when the report does not need it
    FileTime DateCreated = kUnknownFileTime;
    FileTime DateAccessed = kUnknownFileTime;
    uint64_t NameOffset = 0;
    uint32_t DirectoryIndex = 0;
    uint32_t OwnerIndex = 0;  // 0 is the empty owner
    uint16_t NameLength = 0;
    uint16_t ExtensionStart = 0;  // NameLength when the name has no extension
    uint8_t Flags = 0;

    bool Has(Flag f) const { return (Flags & f) != 0; }
};

}  // namespace quillory
