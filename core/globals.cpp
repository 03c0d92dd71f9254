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
    // Made afresh in place: the context's references stay valid, and a control field
    // added later cannot be forgotten here.
    ReportControl& control = gProcess.Control;
    control.~ReportControl();
    new (&control) ReportControl();
}

}  // namespace quillory
