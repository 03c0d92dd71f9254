/*
 * Builds the fleet summary from stored scans. LatestPairs picks, per host and base, the latest
 * scan and the latest earlier one that counted space the same way. Compare loads both and runs the
 * growth comparison. SummarizeFleet keeps the requested hosts and adds an empty entry for each
 * requested host that was never seen. Any failure from the store is returned as a message and
 * stops the summary.
 */
#include "history/fleet_summary.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace quillory {

namespace {

// Strips spaces and tabs at both ends; text made only of blanks gives an empty string.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The latest scan of each host and base, and the latest one before it that counted
// space the same way (a scan counted otherwise has other figures for the same tree).
struct LatestPair {
    const ScanSummary* Last = nullptr;
    const ScanSummary* Before = nullptr;
};

std::map<std::pair<std::string, std::string>, LatestPair> LatestPairs(const std::vector<ScanSummary>& scans) {
    std::map<std::pair<std::string, std::string>, LatestPair> latest;
    // Oldest first, so the last one seen is the latest.
    for (const ScanSummary& scan : scans) latest[{scan.Host, scan.Base}].Last = &scan;
    for (const ScanSummary& scan : scans) {
        LatestPair& pair = latest[{scan.Host, scan.Base}];
        // Every scan other than Last that counted the same way overwrites Before, so the one seen
        // last, which is the latest, stays. With none, Before remains null and no comparison is
        // made.
        if (&scan != pair.Last && scan.Counting == pair.Last->Counting) pair.Before = &scan;
    }
    return latest;
}

std::string Compare(HistoryStore& store, const LatestPair& pair, const FleetRequest& request, FleetEntry& entry) {
    RecordedScan last, before;
    if (std::string problem = store.LoadScan(pair.Last->Id, last); !problem.empty()) return problem;
    if (std::string problem = store.LoadScan(pair.Before->Id, before); !problem.empty()) return problem;
    GrowthCompareOptions compare = request.Compare;
    // Sorting by change puts the directories that grew most first, which the loop below relies on
    // when it stops after request.TopDirectories.
    compare.Sort = GrowthSort::Change;
    GrowthResult result = CompareGrowth(&before, last, compare);
    entry.Totals = result.Totals;
    if (result.Totals.OldSize > 0)
        entry.ChangePercent =
            static_cast<double>(result.Totals.Change) / static_cast<double>(result.Totals.OldSize) * 100.0;
    // The base is the entry's own line; what a scan could not read has no change.
    for (DirectoryChange& d : result.Directories) {
        // This is checked first, so a request for 0 directories takes none. Rows with an empty
        // path (the base), unreadable or vanished rows, and rows that shrank or stayed the same
        // are skipped.
        if (entry.TopDirectories.size() == request.TopDirectories) break;
        const bool known = d.Presence == GrowthPresence::Both || d.Presence == GrowthPresence::Appeared;
        if (!d.Path.empty() && known && d.Change > 0) entry.TopDirectories.push_back(std::move(d));
    }
    return {};
}

}  // namespace

std::string ParseFleetHosts(const std::string& text, std::vector<std::string>& hosts) {
    hosts.clear();
    if (Trimmed(text) == "*") return {};
    size_t start = 0;
    // The last piece ends at the text's end, after which start passes it and the loop stops; an
    // empty text is one empty piece. Example: "a, b,,a" gives a, then b.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        std::string host = Trimmed(text.substr(start, comma - start));
        if (!host.empty() && std::find(hosts.begin(), hosts.end(), host) == hosts.end()) hosts.push_back(host);
        start = comma + 1;
    }
    if (hosts.empty()) return "names no host: give * for every host, or host names separated by commas";
    return {};
}

std::string SummarizeFleet(HistoryStore& store, const FleetRequest& request, std::vector<FleetEntry>& entries) {
    entries.clear();
    std::vector<ScanSummary> scans;
    if (std::string problem = store.ListScans(scans, request.Base); !problem.empty()) return problem;
    const std::set<std::string> wanted(request.Hosts.begin(), request.Hosts.end());
    std::set<std::string> seen;
    // The map runs by host and then by base, so entries come out in that order.
    for (const auto& [key, pair] : LatestPairs(scans)) {
        if (!wanted.empty() && !wanted.count(key.first)) continue;
        seen.insert(key.first);
        FleetEntry entry;
        entry.Host = key.first;
        entry.Last = *pair.Last;
        if (pair.Before) {
            entry.Before = *pair.Before;
            // A failed load stops the whole summary, and the entries already built stay in the
            // vector.
            if (std::string problem = Compare(store, pair, request, entry); !problem.empty()) return problem;
        }
        entries.push_back(std::move(entry));
    }
    for (const std::string& host : wanted)
        if (!seen.count(host)) {
            FleetEntry missing;
            missing.Host = host;
            entries.push_back(std::move(missing));
        }
    // The sort is stable, so each host's bases keep their order, and a host with no scan falls in
    // among the others by name.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const FleetEntry& a, const FleetEntry& b) { return a.Host < b.Host; });
    return {};
}

}  // namespace quillory
