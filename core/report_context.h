// Everything one report reads and writes besides its items, handed down the
// pipeline: scanners, the walk, writers and cell formatting take what they use
// from here instead of reaching for process-wide state.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/clock.h"
#include "core/report_options.h"
#include "core/run_state.h"
#include "core/scan_statistics.h"

namespace quillory {

// What the window supplies while a report is written; batch runs leave these empty.
struct InteractiveWriterHooks {
    // Asked before a report of more than 50,000 items; false declines it.
    std::function<bool(int64_t count)> ConfirmLargeReport;
    std::function<void()> BeginProgress;
    std::function<void()> StepProgress;
    std::function<void()> EndProgress;
};

// How a running report is steered and watched from outside its thread.
struct ReportControl {
    // Esc: set from the window's thread while a worker scans or writes.
    std::atomic<bool> Cancel{false};
    // Entries the walk has seen, read by the window on a timer.
    std::atomic<uint64_t> EntriesSeen{0};
    InteractiveWriterHooks Hooks;
    // Seconds since 1970; tests fix it so that reports are reproducible.
    int64_t (*Now)() = CurrentTime;
};

struct ReportContext {
    // The live options: one record per kind, never reset between reports.
    ReportOptions& Options;
    RunState& Run;
    ScanStatistics& Statistics;
    ReportControl& Control;

    ReportKind Kind() const { return Run.ReportKind; }
};

}  // namespace quillory
