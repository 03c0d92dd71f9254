/*
 * The Regular and Tab-Delimited text reports are written here. Write first lays out the columns
 * and, in interactive runs, asks to confirm a report of more than 50,000 items. It then opens the
 * run's descriptor or work file and writes the header: the full header for Regular, or a tab title
 * line once per run. Next come the item lines, with progress and Esc handling, then the totals and
 * closing lines. The result reflects whether the output closed without error. WriteOwnHeaderLines,
 * WriteTotals and WriteClosingLines supply the kind's own lines.
 */
#include "report/report_writer.h"

#include <optional>

#include "core/report_kinds.h"
#include "report/text_format.h"
#include "scan/scan_base.h"

namespace quillory {

const char* CancellationLine(ReportKind kind) { return KindRow(kind).CancellationLine; }

std::string SortDescription(SortKey key, SortOrder order) {
    const char* label = nullptr;
    switch (key) {
    case SortKey::Name: label = "Name"; break;
    case SortKey::Type: label = "Type"; break;
    case SortKey::DateModified: label = "Date last modified"; break;
    case SortKey::Size: label = "Size"; break;
    case SortKey::DateCreated: label = "Date created"; break;
    case SortKey::DateAccessed: label = "Date last accessed"; break;
    case SortKey::Owner: label = "Owner"; break;
    case SortKey::NotSorted: break;
    }
    // NotSorted, and any value the switch does not list, give "(Not sorted)". Size with Descending
    // gives "Size in descending order".
    if (!label) return "(Not sorted)";
    return std::string(label) + " in " + (order == SortOrder::Descending ? "descending" : "ascending") + " order";
}

// The width of the sequence column is fixed here from the item count.
ReportWriter::ReportWriter(ReportContext& context, const CommonReportOptions& options, const ScanBase& scan,
                           int64_t count)
    : context_(context),
      stats_(context.Statistics),
      style_(TextStyleOf(context.Options, context.Run)),
      kind_(context.Kind()),
      options_(options), scan_(scan), count_(count), sequenceWidth_(SequenceWidthFor(count)) {}

void ReportWriter::WriteItem(ReportOutput& out, int64_t index) {
    columns_.WriteLine(out, index, Regular());
}

void ReportWriter::WriteSharedHeaderLines(ReportOutput& out, int64_t now) {
    const RunState& run = context_.Run;
    out.WriteLine(ReportTitle(kind_));
    out.WriteLine(FormatReportDate(now));
    out.WriteLine("Computer (OS).... " + run.ComputerName + " (" + run.OsName + " " + run.OsProduct + " " +
                  run.OsVersion + ")");
    out.WriteLine("");
    out.WriteLine("Volume searched.. " + scan_.GetVolumeLabel());
    out.WriteLine("File system type. " + scan_.GetFileSystemName());
    out.WriteLine("Base directory... " + AbbreviatePath(style_, EscapeControls(options_.BaseDirectory), true));
    // Said only where it changes a figure: a tree without such files reads as before.
    if (scan_.HasHardLinks())
        out.WriteLine(std::string("Hard links....... ") +
                      (scan_.CountsHardLinksOnce() ? "Counted once" : "Counted at each name"));
}

void ReportWriter::WriteMountsNotEntered(ReportOutput& out) {
    const uint64_t count = scan_.GetMountsNotEntered();
    // When no mount was skipped, the whole section is left out.
    if (count == 0) return;
    out.WriteLine("");
    out.WriteLine("Other file systems not searched: " + FormatUnsignedCount(style_, count) +
                  (count == 1 ? " mount point" : " mount points"));
    const std::vector<std::string>& first = scan_.GetFirstMountsNotEntered();
    for (const std::string& path : first) out.WriteLine("  " + EscapeControls(path));
    // Only the first paths are listed. With 7 skipped and 5 listed, the last line is "(and 2
    // more)".
    if (count > first.size()) out.WriteLine("  (and " + FormatUnsignedCount(style_, count - first.size()) + " more)");
}

void ReportWriter::WriteTotalLine(ReportOutput& out, const std::string& number, const char* label) const {
    out.WriteLine(RightJustify(number, kTotalsWidth) + label);
}

void ReportWriter::WriteSizeTotals(ReportOutput& out) const {
    if (Shows(OutputField::Size)) WriteTotalLine(out, FormatUnsignedCount(style_, scan_.GetTotalSize()), " TOTAL SIZE");
    if (Shows(OutputField::CompressedSize))
        WriteTotalLine(out, FormatUnsignedCount(style_, scan_.GetTotalCompressedSize()), " TOTAL SIZE (COMPRESSED)");
    if (Shows(OutputField::CompressionRatio))
        out.WriteLine(std::string(23, ' ') + FormatWholePercent(scan_.GetOverallCompressionRatio()) +
                      " OVERALL COMPRESSION RATIO");
}

bool ReportWriter::Shows(OutputField field) const {
    const OutputFieldRow& row = OutputFieldOf(field);
    // A field shows only if the kind has that column and the field's output option is on for the
    // kind.
    return row.Has(kind_) && row.Flag.Of(context_.Options, kind_);
}

ColumnHeading ReportWriter::Heading(OutputField field) const {
    const OutputFieldRow& row = OutputFieldOf(field);
    const OutputFieldTexts texts = row.TextsFor(kind_);
    return {texts.Title, texts.TabTitle, TabPlace(row.Tab), Shows(field)};
}

ColumnHeading ReportWriter::ShareHeading(OutputField field) const {
    const OutputFieldRow& row = OutputFieldOf(field);
    // A share column takes its title from Percentages and shows only when both its own field and
    // Percentages are on.
    return {OutputFieldOf(OutputField::Percentages).TextsFor(kind_).Title, row.ShareTabTitle, TabPlace(row.ShareTab),
            Shows(field) && Shows(OutputField::Percentages)};
}

void ReportWriter::WriteNoItemsBanner(ReportOutput& out) {
    const std::string stars(51, '*');
    out.WriteLine("");
    out.WriteLine(stars);
    out.WriteLine("* Found no files that met your selection criteria *");
    out.WriteLine(stars);
}

WriteOutcome ReportWriter::Write() {
    RunState& run = context_.Run;
    ReportControl& control = context_.Control;
    const bool interactive = !run.BatchMode;
    ApplyMinimumWidths();
    DescribeColumns(columns_);
    const InteractiveWriterHooks& hooks = control.Hooks;
    // This is asked only in interactive runs with a hook. A decline returns before the output is
    // opened, so the work file stays untouched and the scanner stays with the caller.
    if (interactive && count_ > 50000 && hooks.ConfirmLargeReport && !hooks.ConfirmLargeReport(count_))
        return {WriteStatus::Declined, {}};

    const int64_t now = control.Now();
    std::optional<ReportOutput> output;
    // A descriptor the run already holds is written through and left open; otherwise the work file
    // is opened for appending.
    if (run.ReportWorkFd >= 0)
        output.emplace(run.ReportWorkFd);
    else
        output.emplace(run.ReportWorkFile);
    ReportOutput& out = *output;
    out.StopOnTermination(control);
    std::string underline;
    if (Regular()) {
        WriteSharedHeaderLines(out, now);
        WriteOwnHeaderLines(out);
        std::string titles = columns_.RegularTitles(underline);
        out.WriteLine(titles);
        out.WriteLine(underline);
    } else if (run.TabHeaderPending) {
        out.WriteLine(columns_.TabTitles());
        run.TabHeaderPending = false;
    }

    if (count_ < 1) {
        WriteNoItemsBanner(out);
    } else {
        // Cancel is reset so that a flag left by an earlier report cannot stop this one.
        control.Cancel = false;
        const bool showsProgress = interactive && count_ > 500;
        // Progress moves every fiftieth of the items, and Esc is checked only at those moments.
        // For 10,000 items the step is 200, so steps fall at indexes 201, 401 and so on.
        const int64_t step = count_ / 50;
        int64_t mark = step;
        if (showsProgress && hooks.BeginProgress) hooks.BeginProgress();
        bool escaped = false;
        for (int64_t i = 0; i < count_; ++i) {
            if (showsProgress && i > mark) {
                if (hooks.StepProgress) hooks.StepProgress();
                mark += step;
                if (control.Cancel) {
                    escaped = true;
                    break;
                }
            }
            WriteItem(out, i);
        }
        if (showsProgress && hooks.EndProgress) hooks.EndProgress();
        // Esc during the walk also ends the report this way, after what was found.
        if (escaped || scan_.WasCancelled()) {
            out.WriteLine("");
            out.WriteLine(kEscapeLine);
        }
        if (Regular()) {
            out.WriteLine(underline);
            out.WriteLine("");
            WriteTotals(out);
        }
    }
    // Closing lines are written in both forms, even after a cancel or when no items were found.
    WriteClosingLines(out);
    // Tab-Delimited reports hold item lines only, for spreadsheets.
    if (Regular()) WriteMountsNotEntered(out);
    if (context_.Options.General.ShowRunningTimes) WriteRunningTimes(out);
    // Close flushes the buffer, so a failed write or a termination signal anywhere in the report
    // appears here as Failed.
    if (std::error_code error = out.Close()) return {WriteStatus::Failed, error};
    return {WriteStatus::Written, {}};
}

void ReportWriter::WriteRunningTimes(ReportOutput& out) {
    ScanStatistics& stats = stats_;
    // Report time runs from the end of the sort to this moment, so writing the running-times lines
    // is not counted.
    stats.ReportEndTime = context_.Control.Now();
    out.WriteLine("");
    out.WriteLine("----- Report Running Times -----");
    out.WriteLine(FormatUnsignedCount(style_, stats.EntriesSearched) + " Files and Directories Searched");
    out.WriteLine("");
    out.WriteLine("Search Time: " + FormatTimeSpan(stats.SortStartTime - stats.SearchStartTime));
    out.WriteLine("  Sort Time: " + FormatTimeSpan(stats.SortEndTime - stats.SortStartTime));
    out.WriteLine("Report Time: " + FormatTimeSpan(stats.ReportEndTime - stats.SortEndTime));
    out.WriteLine(" Total Time: " + FormatTimeSpan(stats.ReportEndTime - stats.SearchStartTime));
    out.WriteLine("--------------------------------");
}

}  // namespace quillory
