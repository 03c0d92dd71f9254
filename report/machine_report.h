// What a writer of a form for programs (JSON Lines, Prometheus, ncdu) is handed:
// the finished scan, the output with LF line ends, and the facts of the run.
#pragma once

#include <cstdint>
#include <optional>

#include "core/report_context.h"
#include "report/report_output.h"
#include "report/report_writer.h"

namespace quillory {

class ScanBase;

struct MachineReport {
    ReportContext& Context;
    const ScanBase& Scan;
    ReportOutput& Out;
    int64_t Now;  // seconds since 1970: when the report was written
    // Every directory was read and the scan ran to its end.
    bool Complete;

    const CommonReportOptions& Options() const { return Context.Options.Common(Context.Kind()); }
};

using MachineWriter = void (*)(const MachineReport& report);

void WriteJsonLines(const MachineReport& report);
void WritePrometheusMetrics(const MachineReport& report);
void WriteNcduExport(const MachineReport& report);
void WriteHtmlReport(const MachineReport& report);

// Writes the report of a finished scan in the context's format when that is a form
// for programs; returns nothing for the text forms, which the kinds' writers write.
std::optional<WriteOutcome> WriteMachineReport(ReportContext& context, const ScanBase& scan);

}  // namespace quillory
