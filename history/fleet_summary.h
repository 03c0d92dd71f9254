// The fleet at a glance: per host and base in a history, its latest scan, the change
// since the scan before it that counted space alike, and the directories that grew
// most in between. Read from the history alone; no tree is walked.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "history/growth_compare.h"
#include "history/history_records.h"
#include "history/history_store.h"

namespace quillory {

// Directories listed under each base.
inline constexpr size_t kFleetTopDirectories = 3;

struct FleetRequest {
    std::vector<std::string> Hosts;   // empty: every host in the history
    std::optional<std::string> Base;  // canonical; empty: every base
    // How directories are compared (their figure and the least change shown); they are
    // always taken largest growth first.
    GrowthCompareOptions Compare;
    size_t TopDirectories = kFleetTopDirectories;
};

struct FleetEntry {
    std::string Host;
    // Absent for a host that was asked for by name but has no scan in the history.
    std::optional<ScanSummary> Last;
    std::optional<ScanSummary> Before;
    // Of the whole base, as a Growth report of that host would total it: what lies in
    // directories either scan could not read is left out. Empty without Before.
    std::optional<GrowthTotals> Totals;
    std::optional<double> ChangePercent;  // when it was not empty before
    // Those that grew most below the base, largest growth first.
    std::vector<DirectoryChange> TopDirectories;
};

// "*", or host names separated by commas (blanks around them ignored). Returns why
// the text names no host, or "".
std::string ParseFleetHosts(const std::string& text, std::vector<std::string>& hosts);

// Entries by host, then base, in byte order; a host asked for by name and never
// recorded gets one entry without a scan.
std::string SummarizeFleet(HistoryStore& store, const FleetRequest& request, std::vector<FleetEntry>& entries);

}  // namespace quillory
