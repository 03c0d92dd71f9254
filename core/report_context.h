// Everything one report reads and writes besides its items, handed down the
// pipeline: scanners, the walk, writers and cell formatting take what they use from
// here, and nothing below the window reads process-wide state besides the start-up
// routine, which points a batch run's context at the signal flag. Two contexts are
// two independent reports: tests build their own (OwnedReportContext).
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

class HistorySession;

// How a running report is steered and watched from outside its thread.
struct ReportControl {
    // Esc: set from the window's thread while a worker scans or writes.
    std::atomic<bool> Cancel{false};
    // Where a batch run's termination handler notes SIGTERM, SIGINT or SIGHUP; null
    // when no handler watches (the window, most tests).
    const std::atomic<int>* Termination = nullptr;
    // Entries the walk has seen, read by the window on a timer.
    std::atomic<uint64_t> EntriesSeen{0};
    InteractiveWriterHooks Hooks;
    // Seconds since 1970; tests fix it so that reports are reproducible.
    int64_t (*Now)() = CurrentTime;
    // Walk threads that win over GeneralOptions.WalkThreads (the benchmark's
    // QUILLORY_WALK_THREADS); -1 for none.
    int WalkThreadsOverride = -1;
    // For tests: helpers join a walk that starts alone after this many of its runs
    // (directory reads), whatever its waits; -1 leaves the choice to the waits.
    int64_t HelpersJoinAfterRuns = -1;
    // For tests, with HelpersJoinAfterRuns: helpers that joined leave after taking part
    // in this many runs and join again after as many runs of the walk alone; -1 keeps
    // them once they joined.
    int64_t HelpersTakeTurns = -1;
    // Threads that walk whole subdirectories, which the walk replays in its order
    // (subtree_shares.h): 1, every thread but the walk's, from the start; 0, none
    // (threads only read ahead of the walk when it waits); -1, one per core but the
    // walk's, once the walk is seen not to wait. The benchmark's QUILLORY_WALK_SHARES.
    int WalkShares = -1;
    // What the workers may record ahead of the walk, all together (tests lower it).
    size_t WalkShareBytesAhead = size_t(32) << 20;
    // The history a run of many reports keeps open from one scan to the next; null:
    // each use opens and closes it.
    HistorySession* History = nullptr;

    // The signal that asked the run to stop, or 0.
    int TerminationSignal() const { return Termination ? Termination->load(std::memory_order_relaxed) : 0; }
    // Esc or a termination signal.
    bool StopRequested() const { return Cancel.load(std::memory_order_relaxed) || TerminationSignal() != 0; }
};

struct ReportContext {
    // The live options: one record per kind, never reset between reports.
    ReportOptions& Options;
    RunState& Run;
    ScanStatistics& Statistics;
    ReportControl& Control;

    ReportKind Kind() const { return Run.ReportKind; }
};

// A context with state of its own, each part at its initial value.
struct OwnedReportContext {
    ReportOptions Options;
    RunState Run;
    ScanStatistics Statistics;
    ReportControl Control;
    ReportContext Context{Options, Run, Statistics, Control};

    OwnedReportContext() = default;
    OwnedReportContext(const OwnedReportContext&) = delete;
    OwnedReportContext& operator=(const OwnedReportContext&) = delete;
};

}  // namespace quillory
