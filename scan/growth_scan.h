// The Growth report's scan: the base walked as Directory Size walks it, the result
// kept in the history, and compared with an earlier scan of the same base.
#pragma once

#include <optional>
#include <string>

#include "core/report_options.h"
#include "history/growth_compare.h"
#include "scan/history_collector.h"
#include "scan/scan_base.h"

namespace quillory {

class GrowthScan : public ScanBase, private TreeWalkClient {
public:
    explicit GrowthScan(ReportContext& context);

    const GrowthResult& Result() const { return result_; }
    // The scan compared with; empty for the first scan of the base.
    const std::optional<ScanSummary>& Earlier() const { return earlier_; }
    uint64_t GetTotalFiles() const { return totalFiles_; }
    // The total grew by more than GrowthOptions.FailAbove.
    bool GrewTooMuch() const;

private:
    void OnDirectoryStart(const WalkDirectory& dir) override { collector_.EnterDirectory(dir.Text); }
    void OnDirectoryEnd(const WalkDirectory&) override { collector_.LeaveDirectory(); }
    void OnFile(const WalkDirectory& dir, const WalkEntry& entry) override;
    bool OnDirectory(const WalkDirectory&, const WalkEntry&) override { return true; }
    bool WalksSubdirectories() const override { return true; }

    const GrowthOptions& options_;
    HistoryCollector collector_;
    GrowthResult result_;
    std::optional<ScanSummary> earlier_;
    uint64_t totalFiles_ = 0;
};

}  // namespace quillory
