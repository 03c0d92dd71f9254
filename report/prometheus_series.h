// The series a kind adds to its Prometheus metrics beyond those every report has,
// named by its row in report/report_kind_parts.h.
#pragma once

#include <string>

#include "core/report_options.h"
#include "report/report_records.h"

namespace quillory {

class PrometheusMetrics;

// Of the totals: the items' bytes and files, or the base's change since the scan
// compared with.
void SizeTotalSeries(PrometheusMetrics& metrics, const std::string& kindLabel, const Record& totals);
void GrowthTotalSeries(PrometheusMetrics& metrics, const std::string& kindLabel, const Record& totals);

// Of one item.
void DirectorySizeItemSeries(PrometheusMetrics& metrics, const ReportOptions& options, const Record& item);
void LargeFilesItemSeries(PrometheusMetrics& metrics, const ReportOptions& options, const Record& item);
void GrowthItemSeries(PrometheusMetrics& metrics, const ReportOptions& options, const Record& item);

}  // namespace quillory
