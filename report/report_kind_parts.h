// What makes a report of each kind below the window, one row per kind: the scanner
// that walks for it, the writer of its text forms, its records for the forms
// programs read and what those add of their own, and what a run needs of it. Its
// texts are its row in core/report_kinds.h and its options dialog a row in the
// window's table; a seventh kind is a row in each and its own files.
#pragma once

#include <memory>
#include <string>

#include "core/report_context.h"
#include "report/report_records.h"
#include "report/report_writer.h"
#include "scan/scan_base.h"

namespace quillory {

class PrometheusMetrics;

struct ReportKindParts {
    ReportKind Kind;
    // Makes the kind's scanner over the context's options; its Scan() walks.
    std::unique_ptr<ScanBase> (*MakeScanner)(ReportContext&);
    // Writes the Regular or Tab-Delimited report of a scanner made by MakeScanner, once it ran.
    WriteOutcome (*WriteText)(ReportContext&, const ScanBase&);
    // The typed records of a scanner made by MakeScanner.
    ReportRecords (*Records)(ReportContext&, const ScanBase&);
    // Its Prometheus series of the totals, and of one item (null: none of its own).
    void (*TotalSeries)(PrometheusMetrics&, const std::string& kindLabel, const Record& totals);
    void (*ItemSeries)(PrometheusMetrics&, const ReportOptions&, const Record& item) = nullptr;
    // Why its options cannot make a report at all, checked before a batch run starts;
    // null: any options can.
    std::string (*SettingsProblem)(const ReportOptions&) = nullptr;
    // The report depends on the history of scans: a run without it has failed.
    bool NeedsHistory = false;
};

// The parts of kind; a value outside the enumeration gets File Listing's, as its
// row elsewhere.
const ReportKindParts& PartsOf(ReportKind kind);

}  // namespace quillory
