#include "core/globals.h"
#include <new>

#include "core/scan_statistics.h"

namespace quillory {

namespace {
ReportOptions gOptions;
RunState gRun;
ScanStatistics gStatistics;
}  // namespace

ReportOptions& Options() { return gOptions; }
RunState& Run() { return gRun; }
ScanStatistics& Statistics() { return gStatistics; }

void ResetProcessState() {
    gOptions = ReportOptions{};
    gRun.~RunState();
    new (&gRun) RunState{};
    gStatistics = ScanStatistics{};
}

}  // namespace quillory

#include "core/scan_progress.h"

namespace quillory {
ScanProgress& Progress() {
    static ScanProgress progress;
    return progress;
}
}  // namespace quillory
