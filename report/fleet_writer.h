// The Fleet summary of a Growth report: per host and base a line of its latest scan
// and its change, then the directories that grew most, in Regular and Tab-Delimited
// text and as records for the forms programs read.
#pragma once

#include <string>
#include <vector>

#include "core/report_context.h"
#include "report/report_records.h"
#include "report/report_writer.h"
#include "scan/fleet_scan.h"

namespace quillory {

struct FleetLine {
    enum class Item { Base, Directory, NoScan } Kind;
    const FleetEntry* Entry;
    const DirectoryChange* Directory;  // of Directory lines
};

// In report order: each base, then its top directories; a host asked for and never
// recorded is one NoScan line.
std::vector<FleetLine> FleetLines(const std::vector<FleetEntry>& entries);

// The whole path of a line: the base, or a directory below it.
std::string FleetPath(const FleetLine& line);

WriteOutcome WriteFleetSummary(ReportContext& context, const FleetScan& scan);

ReportRecords FleetRecords(ReportContext& context, const FleetScan& scan);

}  // namespace quillory
