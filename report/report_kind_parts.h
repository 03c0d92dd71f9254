// What makes a report of each kind below the window, one row per kind: the scanner
// that walks for it, the writer of its text forms and its records for the forms
// programs read. Its texts are its row in core/report_kinds.h and its options dialog
// a row in the window's table; a seventh kind is a row in each and its own files.
#pragma once

#include <memory>

#include "core/report_context.h"
#include "report/report_records.h"
#include "report/report_writer.h"
#include "scan/scan_base.h"

namespace quillory {

struct ReportKindParts {
    ReportKind Kind;
    // Runs the whole scan with the context's options of the kind.
    std::unique_ptr<ScanBase> (*Scan)(ReportContext&);
    // Writes the Regular or Tab-Delimited report of a scan made by Scan.
    WriteOutcome (*WriteText)(ReportContext&, const ScanBase&);
    // The typed records of a scan made by Scan.
    ReportRecords (*Records)(ReportContext&, const ScanBase&);
};

// The parts of kind; a value outside the enumeration gets File Listing's, as its
// row elsewhere.
const ReportKindParts& PartsOf(ReportKind kind);

}  // namespace quillory
