// The start-up that both modes share, in its order: the mode, the locale's
// separators (which reading the options needs), the options themselves, then the
// computer's and the locale's other facts.
#pragma once

#include <functional>
#include <string>

#include "core/report_context.h"

namespace quillory {

// loadOptions reads the settings file (batch mode) or the profile (the window) into
// the options of the context it is given; false from it stops the start-up, and
// StartUp returns null. Otherwise the context that reports of this process run in.
ReportContext* StartUp(bool batchMode, const std::string& settingsFile,
                       const std::function<bool(ReportContext&)>& loadOptions);

// The steps of the start-up. The locale steps read the user's locale from the
// environment and leave the process's locale as it is.
void TakeSeparators(RunState& run);
void TakeSystemFacts(RunState& run);
// Units, and the date order unless one was chosen before (it is kept in the profile).
void TakeMeasurementSystem(ReportOptions& options, RunState& run);

}  // namespace quillory
