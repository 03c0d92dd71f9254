// The Fleet summary of a Growth report (GRHosts): per host and base, its latest
// scan and what grew since the one before, read from the history. Nothing is walked.
#pragma once

#include <string>
#include <vector>

#include "core/report_context.h"
#include "history/fleet_summary.h"
#include "scan/scan_base.h"

namespace quillory {

class FleetScan : public ScanBase {
public:
    explicit FleetScan(ReportContext& context);

    const std::vector<FleetEntry>& Entries() const { return entries_; }
    // The hosts asked for; empty: every one.
    const std::vector<std::string>& Hosts() const { return hosts_; }
    // "History file PATH" or "History database NAME on HOST"; empty when it could not be opened.
    const std::string& HistoryName() const { return historyName_; }
    // Grown: the entries whose change is past GRFailAbove ("host:base"), largest
    // change first.
    ScanFindings Findings() const override;

private:
    void Gather() override;

    std::vector<std::string> hosts_;
    std::vector<FleetEntry> entries_;
    std::string historyName_;
};

// The Growth options ask for a Fleet summary rather than a comparison of the base.
bool WantsFleetSummary(const GrowthOptions& options);
// Why the options cannot give a Fleet summary (GRHosts names no host, a format it has
// no form in); empty when they can or ask for none.
std::string FleetSettingsProblem(const GrowthOptions& options);

}  // namespace quillory
