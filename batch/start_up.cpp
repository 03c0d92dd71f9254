/*
 * Fills the process's one report context for either mode: it records the mode and the settings
 * file, points the context's termination at the process-wide flag, and takes the locale's
 * separators before the options are read. The computer's facts and the units follow only after a
 * successful load.
 */
#include "batch/start_up.h"

#include "core/globals.h"
#include "platform/system_info.h"
#include "platform/termination.h"

namespace quillory {

void TakeSeparators(RunState& run) {
    const LocaleFacts facts = ReadUserLocaleFacts();
    run.DecimalSeparator = facts.DecimalSeparator;
    run.ThousandsSeparator = facts.ThousandsSeparator;
}

void TakeSystemFacts(RunState& run) {
    SystemFacts facts = ReadSystemFacts();
    run.ComputerName = std::move(facts.ComputerName);
    run.OsFamily = facts.OsFamily;
    run.OsName = std::move(facts.OsName);
    run.OsProduct = std::move(facts.OsProduct);
    run.OsVersion = std::move(facts.OsVersion);
    run.OsBuild = std::move(facts.OsBuild);
}

void TakeMeasurementSystem(ReportOptions& options, RunState& run) {
    const LocaleFacts facts = ReadUserLocaleFacts();
    run.MetricUnits = facts.MetricUnits;
    if (options.General.DateFormat == DateFormat::NotChosen) options.General.DateFormat = facts.DateOrder;
}

ReportContext* StartUp(bool batchMode, const std::string& settingsFile,
                       const std::function<bool(ReportContext&)>& loadOptions) {
    ReportContext& context = ProcessContext();
    RunState& run = context.Run;
    run.BatchMode = batchMode;
    run.SettingsFile = settingsFile;
    context.Control.Termination = &TerminationFlag();
    TakeSeparators(run);
    // The separators are already set because reading the options needs them. On false, the system
    // facts and units are never taken.
    if (!loadOptions(context)) return nullptr;
    TakeSystemFacts(run);
    TakeMeasurementSystem(context.Options, run);
    return &context;
}

}  // namespace quillory
