#include "core/globals.h"

#include <new>

namespace quillory {

namespace {
OwnedReportContext gProcess;
}  // namespace

ReportOptions& Options() { return gProcess.Options; }
RunState& Run() { return gProcess.Run; }
ScanStatistics& Statistics() { return gProcess.Statistics; }
ReportContext& ProcessContext() { return gProcess.Context; }

void ResetProcessState() {
    gProcess.Options = ReportOptions{};
    gProcess.Run = RunState{};
    gProcess.Statistics = ScanStatistics{};
    ReportControl& control = gProcess.Control;
    control.Cancel = false;
    control.Termination = nullptr;
    control.EntriesSeen = 0;
    control.Hooks = {};
    control.Now = CurrentTime;
    control.WalkThreadsOverride = -1;
    control.HelpersJoinAfterRuns = -1;
    control.HelpersTakeTurns = -1;
    control.History = nullptr;
}

}  // namespace quillory
