#include "core/globals.h"

#include <new>

namespace quillory {

namespace {
ReportOptions gOptions;
RunState gRun;
ScanStatistics gStatistics;
ReportControl gControl;
ReportContext gContext{gOptions, gRun, gStatistics, gControl};
}  // namespace

ReportOptions& Options() { return gOptions; }
RunState& Run() { return gRun; }
ScanStatistics& Statistics() { return gStatistics; }
ReportContext& ProcessContext() { return gContext; }

void ResetProcessState() {
    gOptions = ReportOptions{};
    gRun = RunState{};
    gStatistics = ScanStatistics{};
    gControl.Cancel = false;
    gControl.EntriesSeen = 0;
    gControl.Hooks = {};
    gControl.Now = CurrentTime;
}

}  // namespace quillory
