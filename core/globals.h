// The process's own context: the window's options, which live on between its reports,
// and a batch run's. Only the start-up routine, main() and the window reach it here;
// scanners, the walk, writers and the history take everything from the ReportContext
// they are given, so that a test (or anything else) can run reports in contexts of
// its own (OwnedReportContext), side by side.
#pragma once

#include "core/report_context.h"

namespace quillory {

ReportOptions& Options();
RunState& Run();
ScanStatistics& Statistics();

// The context of the report being produced, over the process-wide state.
ReportContext& ProcessContext();

// Restores every option, run-state field, statistic and control to its initial value.
void ResetProcessState();

}  // namespace quillory
