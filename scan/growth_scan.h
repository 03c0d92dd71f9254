// The Growth report's scan: the base walked as Directory Size walks it, compared with
// an earlier scan of the same base, and kept in the history once its report is
// written whole.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/report_options.h"
#include "history/growth_compare.h"
#include "scan/history_collector.h"
#include "scan/scan_base.h"

namespace quillory {

// How the Growth options pick and order the directories compared.
GrowthCompareOptions CompareOptionsOf(const GrowthOptions& options);

class GrowthScan : public ScanBase, private TreeWalkClient {
public:
    explicit GrowthScan(ReportContext& context);

    const GrowthResult& Result() const { return result_; }
    // The scan compared with; empty for the first scan of the base.
    const std::optional<ScanSummary>& Earlier() const { return earlier_; }
    // This scan's summary: canonical base, host, file system.
    const ScanSummary& Current() const { return current_.Summary; }
    uint64_t GetTotalFiles() const { return totalFiles_; }
    // The history could be read (and written, when recording): an earlier scan was
    // looked for. Without it the report compares with nothing, and says why.
    bool HistoryUsable() const { return historyProblem_.empty(); }
    // Why this scan will not be recorded ("" when it will be, or recording is off).
    const std::string& NotRecordedBecause() const { return notRecorded_; }
    bool WillRecord() const { return recordable_ && HistoryUsable(); }
    // The base is on another file system than in the scan compared with: an unmounted
    // mount point, or a replaced one. Describes both; empty when they match.
    const std::string& FileSystemChange() const { return fileSystemChange_; }

    // The scans recorded before this one that a chart of the base's total over time
    // draws (same host, same counting), oldest first; read for HTML reports only.
    const std::vector<ScanSummary>& RecordedScans() const { return recordedScans_; }
    // Why they could not be read, or "".
    const std::string& RecordedScansProblem() const { return recordedScansProblem_; }

    std::string RecordHistory() override;
    // GrewTooMuch: the total grew by more than GRFailAbove.
    ScanFindings Findings() const override;

private:
    void Gather() override;
    void OnDirectoryStart(const WalkDirectory& dir) override { collector_.EnterDirectory(dir.Text); }
    void OnDirectoryEnd(const WalkDirectory&) override { collector_.LeaveDirectory(); }
    void OnFile(const WalkDirectory& dir, const WalkEntry& entry) override;
    bool FoldsFile(const WalkEntry& entry, const EntryFacts& facts) const override;
    void OnFolded(const WalkDirectory& dir, const FoldedFiles& files) override;
    bool OnDirectory(const WalkDirectory&, const WalkEntry&) override { return true; }
    bool WalksSubdirectories() const override { return true; }

    const GrowthOptions& options_;
    HistoryCollector collector_;
    RecordedScan current_;
    GrowthResult result_;
    std::optional<ScanSummary> earlier_;
    uint64_t totalFiles_ = 0;
    bool recordable_ = false;
    std::string notRecorded_;
    std::string fileSystemChange_;
    std::vector<ScanSummary> recordedScans_;
    std::string recordedScansProblem_;
};

}  // namespace quillory
