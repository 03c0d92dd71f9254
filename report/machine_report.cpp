#include "report/machine_report.h"

#include <optional>

#include "core/report_formats.h"
#include "report/report_records.h"
#include "scan/ncdu_tree_scan.h"
#include "scan/scan_base.h"

namespace quillory {

namespace {

// The writer of each format for programs; the text forms have none here.
struct FormatWriterRow {
    ReportFormat Format;
    MachineWriter Write;
};

constexpr FormatWriterRow kFormatWriters[] = {
    {ReportFormat::JsonLines, &WriteJsonLines},
    {ReportFormat::Prometheus, &WritePrometheusMetrics},
    {ReportFormat::NcduExport, &WriteNcduExport},
    {ReportFormat::Html, &WriteHtmlReport},
};

MachineWriter WriterOf(ReportFormat format) {
    for (const FormatWriterRow& row : kFormatWriters)
        if (row.Format == format) return row.Write;
    return nullptr;
}

}  // namespace

std::optional<WriteOutcome> WriteMachineReport(ReportContext& context, const ScanBase& scan) {
    // The scan decides whether the export is written, not the options, which the
    // window may change while a scan runs: only the export's scan lists every file.
    const auto* tree = dynamic_cast<const NcduTreeScan*>(&scan);
    ReportFormat format = context.Options.Common(context.Kind()).ReportFormat;
    if (tree)
        format = ReportFormat::NcduExport;
    else if (format == ReportFormat::NcduExport)
        return std::nullopt;
    const MachineWriter write = WriterOf(format);
    // A format stored for a kind it cannot write (an edited profile) gives the
    // Regular report, as any other value the writers do not know.
    if (!write || !FormatWrites(format, context.Kind())) return std::nullopt;
    // The window asks before a very large report, as it does for the text forms.
    const InteractiveWriterHooks& hooks = context.Control.Hooks;
    if (!context.Run.BatchMode && hooks.ConfirmLargeReport) {
        const int64_t count = tree ? static_cast<int64_t>(tree->GetEntryCount()) : RecordsOf(context, scan).Count;
        if (count > 50000 && !hooks.ConfirmLargeReport(count)) return WriteOutcome{WriteStatus::Declined, {}};
    }
    std::optional<ReportOutput> output;
    if (context.Run.ReportWorkFd >= 0)
        output.emplace(context.Run.ReportWorkFd);
    else
        output.emplace(context.Run.ReportWorkFile);
    output->SetLineEnd("\n");
    output->StopOnTermination(context.Control);
    const bool complete = !scan.WasCancelled() && scan.GetUnreadableDirectories() == 0;
    write({context, scan, *output, context.Control.Now(), complete});
    if (std::error_code error = output->Close()) return WriteOutcome{WriteStatus::Failed, error};
    return WriteOutcome{WriteStatus::Written, {}};
}

}  // namespace quillory
