// The three process-wide aggregates. Kept global by design: one report is produced
// at a time, and every scanner and writer reads the live values.
#pragma once

#include "core/report_options.h"
#include "core/run_state.h"

namespace quillory {

struct ScanStatistics;

ReportOptions& Options();
RunState& Run();
ScanStatistics& Statistics();

// Restores every option, run-state field and statistic to its initial value.
void ResetProcessState();

}  // namespace quillory
