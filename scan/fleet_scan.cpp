/*
 * Builds the Fleet summary of a Growth report from the history alone, with no tree walked.
 * FleetSettingsProblem checks the options before a run. Gather then parses the host list, reads
 * the history through ReadHistory and lets SummarizeFleet fill the entries. Findings picks out the
 * entries whose growth passes the fail limit.
 */
#include "scan/fleet_scan.h"

#include <algorithm>

#include "history/history_path.h"
#include "scan/growth_scan.h"
#include "scan/history_access.h"

namespace quillory {

bool WantsFleetSummary(const GrowthOptions& options) { return !options.Hosts.empty(); }

std::string FleetSettingsProblem(const GrowthOptions& options) {
    if (!WantsFleetSummary(options)) return {};
    std::vector<std::string> hosts;
    // The hosts are parsed here only to check them; Gather parses the same text again into hosts_.
    if (std::string problem = ParseFleetHosts(options.Hosts, hosts); !problem.empty()) return "GRHosts " + problem;
    // Metrics and an ncdu export describe one tree.
    if (options.ReportFormat == ReportFormat::Prometheus || options.ReportFormat == ReportFormat::NcduExport)
        return "a Fleet summary (GRHosts) is written as Regular, Tab-Delimited, JSON Lines or HTML, not as "
               "ReportFormat=" + std::string(options.ReportFormat == ReportFormat::Prometheus ? "P" : "N");
    return {};
}

FleetScan::FleetScan(ReportContext& context) : ScanBase(context, context.Options.Growth.BaseDirectory, false) {}

void FleetScan::Gather() {
    const GrowthOptions& options = context_.Options.Growth;
    RecordSearchStart();
    FleetRequest request;
    // A host list that does not parse leaves entries_ empty and historyProblem_ set, and no
    // history is opened.
    if (std::string problem = ParseFleetHosts(options.Hosts, hosts_); !problem.empty()) {
        historyProblem_ = "GRHosts " + problem;
        return;
    }
    request.Hosts = hosts_;
    // Only a given base is canonicalized into the request; an empty BaseDirectory leaves
    // request.Base as FleetRequest starts it.
    if (!options.BaseDirectory.empty()) request.Base = CanonicalBase(options.BaseDirectory);
    request.Compare = CompareOptionsOf(options);
    historyProblem_ = ReadHistory(context_.Control.History, context_.Options.General, [&](HistoryStore& store) {
        historyName_ = store.Name();
        return SummarizeFleet(store, request, entries_);
    });
    // Entries filled before a failure are dropped, so a failed read shows no entries rather than
    // some of them.
    if (!historyProblem_.empty()) entries_.clear();
    // Nothing is sorted here; both marks are recorded back to back, so the sort phase still has
    // its record with no length.
    RecordSortStart();
    RecordSortEnd();
}

ScanFindings FleetScan::Findings() const {
    // A limit of 0 turns the check off: no entry counts as grown.
    const uint64_t limit = context_.Options.Growth.FailAbove;
    std::vector<const FleetEntry*> grown;
    // Change is signed, so it is cast only once it is known to be positive. With limit 1000, a
    // Change of 1500 is grown; -2000 and 900 are not.
    for (const FleetEntry& entry : entries_)
        if (limit > 0 && entry.Totals && entry.Totals->Change > 0 && static_cast<uint64_t>(entry.Totals->Change) > limit)
            grown.push_back(&entry);
    // Largest change first; stable_sort keeps the order SummarizeFleet gave among equal changes.
    std::stable_sort(grown.begin(), grown.end(),
                     [](const FleetEntry* a, const FleetEntry* b) { return a->Totals->Change > b->Totals->Change; });
    ScanFindings findings;
    for (const FleetEntry* entry : grown) findings.Grown.push_back(entry->Host + ":" + entry->Last->Base);
    findings.GrewTooMuch = !findings.Grown.empty();
    return findings;
}

}  // namespace quillory
