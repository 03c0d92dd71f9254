// The process-wide aggregates: one report is produced at a time, and the options
// live on between reports. Only the start-up routine and the code that starts a
// report reach them here; everything below takes them from a ReportContext.
#pragma once

#include "core/report_context.h"

namespace quillory {

ReportOptions& Options();
RunState& Run();
ScanStatistics& Statistics();

// The context of the report being produced, over the process-wide state.
ReportContext& ProcessContext();

// Restores every option, run-state field and statistic to its initial value.
void ResetProcessState();

}  // namespace quillory
