// The chart of a Growth page: an inline SVG of the base's total size and allocated
// size at every scan, axes labelled as the report writes dates and sizes, and a
// <title> per scan with its exact figures. Its colours are the page's CSS classes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "history/history_records.h"
#include "report/text_format.h"

namespace quillory {

struct ChartScan {
    ScanSummary Scan;
    bool Current = false;  // the report's own scan, not (yet) in the history
};

// SVG with its legend, or an empty string when there is no scan. scans are oldest first.
std::string HtmlGrowthChart(const std::vector<ChartScan>& scans, std::string_view base, const TextStyle& style);

}  // namespace quillory
