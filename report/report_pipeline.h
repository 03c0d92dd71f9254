// One report request: the scanner of the kind is made and walks the tree, then the
// kind's writer appends the report to the work file.
#pragma once

#include <memory>
#include <vector>

#include "core/report_context.h"
#include "report/report_writer.h"
#include "scan/scan_base.h"

namespace quillory {

// The scanner of the context's kind with its options, not yet run: Scan() walks.
std::unique_ptr<ScanBase> CreateScanner(ReportContext& context);

// Writes the report of a finished scan, records the scan in the history once the
// report is written whole (not stopped by a signal), and then releases the scanner,
// unless the user declined to write it (the scanner then stays with its owner).
// recordingProblem gets why the scan could not be recorded, or "".
WriteOutcome WriteReport(ReportContext& context, std::unique_ptr<ScanBase>& scanner,
                         std::string* recordingProblem = nullptr);

struct ReportResult {
    WriteOutcome Write;
    uint64_t UnreadableDirectories = 0;
    std::vector<UnreadableDirectory> Unreadable;  // the first of them, with reasons
    std::string HistoryProblem;  // the history of scans could not be read or written
    // The report depends on the history (Growth): without it the run has failed.
    bool HistoryNeeded = false;
    std::string FileSystemChange;  // Growth: the base is on another file system than then
    bool GrewTooMuch = false;      // Growth: the total grew by more than its limit
    std::vector<std::string> Grown;  // a Fleet summary: what grew past it ("host:base")
};

// Scan and write the context's kind.
ReportResult ProduceReport(ReportContext& context);

}  // namespace quillory
