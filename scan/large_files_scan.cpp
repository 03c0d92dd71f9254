#include "scan/large_files_scan.h"

#include "scan/file_listing_scan.h"

namespace quillory {

LargeFilesScan::LargeFilesScan(ReportContext& context)
    : FileScan(context, ReportKind::LargeFiles, false), large_(context.Options.LargeFiles) {}

bool LargeFilesScan::WantsFile(const WalkEntry& entry, std::string_view) const {
    return PassesHiddenAndSystem(large_, entry);
}

// Whole 64-bit sizes: a 5 GiB file is large whatever its low 32 bits say.
bool LargeFilesScan::AcceptsFile(const EntryFacts& facts) const { return facts.Size >= large_.FileSizeBytes; }

}  // namespace quillory
