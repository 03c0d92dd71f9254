/*
 * Filters for the File Listing report: the hidden and system options first, then a file-type text
 * such as "Text (*.txt;*.log)" reduced to the extensions "txt" and "log", which a file's extension
 * must match; directories are listed only when the options ask for them.
 */
#include "scan/file_listing_scan.h"

#include "scan/sorting.h"

namespace quillory {

bool PassesHiddenAndSystem(const CommonReportOptions& options, const WalkEntry& entry) {
    if (entry.IsSystem && !options.ShowSystem) return false;
    if (entry.IsHidden && !options.ShowHidden) return false;
    return true;
}

std::vector<std::string> FileListingScan::PatternsOf(const std::string& fileType) {
    size_t open = fileType.find('(');
    size_t close = fileType.find(')');
    std::string inner;
    // The inner text is taken only when ")" exists and any "(" comes before it; a ")" alone takes
    // everything before it.
    if (close != std::string::npos && (open == std::string::npos || open < close)) {
        size_t from = open == std::string::npos ? 0 : open + 1;
        inner = fileType.substr(from, close - from);
    }
    std::vector<std::string> patterns;
    // "*.*" means all files, so the empty list tells WantsFile to accept every extension.
    if (inner == "*.*") return patterns;
    const char* delimiters = " *.;";
    size_t pos = 0;
    while ((pos = inner.find_first_not_of(delimiters, pos)) != std::string::npos) {
        size_t end = inner.find_first_of(delimiters, pos);
        patterns.push_back(inner.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end;
    }
    return patterns;
}

FileListingScan::FileListingScan(ReportContext& context)
    : FileScan(context, ReportKind::FileListing, true),
      listing_(context.Options.FileListing),
      patterns_(PatternsOf(listing_.FileType)) {}

bool FileListingScan::WantsFile(const WalkEntry& entry, std::string_view extension) const {
    if (!PassesHiddenAndSystem(listing_, entry)) return false;
    if (patterns_.empty()) return true;
    // With patterns set, a name without an extension never matches.
    if (extension.empty()) return false;
    for (const std::string& pattern : patterns_)
        if (CiCompare(extension, pattern) == 0) return true;
    return false;
}

bool FileListingScan::WantsDirectory(const WalkEntry&) { return listing_.ShowDirectories; }

}  // namespace quillory
