/*
 * One report request runs in three steps. CreateScanner picks the scanner, and ProduceReport runs
 * it and copies its unreadable directories, history problem and growth findings into the result.
 * WriteReport then writes the report in a machine form or the kind's text form and records the
 * scan in the history. The kind's row from PartsOf supplies the scanner, the text writer and
 * whether history is required.
 */
#include "report/report_pipeline.h"

#include "core/report_formats.h"
#include "report/machine_report.h"
#include "report/report_kind_parts.h"
#include "scan/ncdu_tree_scan.h"

namespace quillory {

std::unique_ptr<ScanBase> CreateScanner(ReportContext& context) {
    // An ncdu export lists every file, which no report kind keeps.
    if (context.Options.Common(context.Kind()).ReportFormat == ReportFormat::NcduExport &&
        FormatWrites(ReportFormat::NcduExport, context.Kind()))
        return std::make_unique<NcduTreeScan>(context);
    // Every other format and kind pairing uses the scanner from the kind's row.
    return PartsOf(context.Kind()).MakeScanner(context);
}

WriteOutcome WriteReport(ReportContext& context, std::unique_ptr<ScanBase>& scanner, std::string* recordingProblem) {
    // An empty optional sends the report to the kind's text writer.
    std::optional<WriteOutcome> machine = WriteMachineReport(context, *scanner);
    const WriteOutcome outcome = machine ? *machine : PartsOf(context.Kind()).WriteText(context, *scanner);
    // History is recorded only for a report written whole. A declined or failed write, or a
    // signal, leaves the history unchanged.
    if (outcome.Status == WriteStatus::Written && context.Control.TerminationSignal() == 0) {
        std::string problem = scanner->RecordHistory();
        if (recordingProblem) *recordingProblem = std::move(problem);
    }
    // After a decline the scanner is not reset, so the caller's pointer still owns it.
    if (outcome.Status != WriteStatus::Declined) scanner.reset();
    return outcome;
}

ReportResult ProduceReport(ReportContext& context) {
    std::unique_ptr<ScanBase> scanner = CreateScanner(context);
    scanner->Scan();
    ReportResult result;
    result.UnreadableDirectories = scanner->GetUnreadableDirectories();
    result.Unreadable = scanner->GetUnreadable();
    result.HistoryProblem = scanner->GetHistoryProblem();
    // Findings are moved out here, before WriteReport can reset the scanner.
    ScanFindings findings = scanner->Findings();
    result.HistoryNeeded = PartsOf(context.Kind()).NeedsHistory;
    result.GrewTooMuch = findings.GrewTooMuch;
    result.Grown = std::move(findings.Grown);
    result.FileSystemChange = std::move(findings.FileSystemChange);
    std::string recordingProblem;
    result.Write = WriteReport(context, scanner, &recordingProblem);
    // A recording problem is joined to any earlier one with "; ", so "a" and "b" give "a; b".
    if (!recordingProblem.empty())
        result.HistoryProblem = result.HistoryProblem.empty() ? recordingProblem
                                                              : result.HistoryProblem + "; " + recordingProblem;
    return result;
}

}  // namespace quillory
