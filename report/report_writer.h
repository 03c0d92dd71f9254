// The order of work every report writer follows: header, column titles, one line
// per item, Esc handling, totals and the running-times footer, appended to the
// report work file. Each kind supplies only its own lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>

#include "core/output_fields.h"
#include "core/report_context.h"
#include "report/report_columns.h"
#include "report/report_output.h"
#include "report/text_format.h"

namespace quillory {

class ScanBase;

enum class WriteStatus { Written, Declined, Failed };

struct WriteOutcome {
    WriteStatus Status = WriteStatus::Written;
    std::error_code Error;  // Failed: why the work file could not be written
};

// The line shown in the window when the user declines a very large report.
const char* CancellationLine(ReportKind kind);

inline constexpr const char* kEscapeLine = "(Processing terminated by Esc key)";

class ReportWriter {
public:
    virtual ~ReportWriter() = default;
    WriteOutcome Write();

protected:
    ReportWriter(ReportContext& context, const CommonReportOptions& options, const ScanBase& scan, int64_t count);

    bool Regular() const { return options_.ReportFormat != ReportFormat::TabDelimited; }

    // Widths a kind works out from its items before its columns are described (a
    // column of the shared builders is never narrower than its title).
    virtual void ApplyMinimumWidths() {}
    // The kind's columns, with the widths that ApplyMinimumWidths settled.
    virtual void DescribeColumns(ReportColumns& columns) = 0;
    // The kind's header lines after the shared ones, ending with an empty line.
    virtual void WriteOwnHeaderLines(ReportOutput& out) = 0;
    // One item's line from the columns; a kind may write more around it.
    virtual void WriteItem(ReportOutput& out, int64_t index);
    virtual void WriteTotals(ReportOutput& out) = 0;
    // One totals line: the number right-aligned in the totals column, then its label.
    void WriteTotalLine(ReportOutput& out, const std::string& number, const char* label) const;
    // The size, compressed size and compression ratio totals of the scan, as shown.
    void WriteSizeTotals(ReportOutput& out) const;
    // Lines after the items and totals of either form, before the running times.
    virtual void WriteClosingLines(ReportOutput&) {}
    virtual void WriteNoItemsBanner(ReportOutput& out);

    // Whether the report shows an output field: its flag in the kind's record.
    bool Shows(OutputField field) const;
    // The column of an output field: shown as its flag says, titled as its row names
    // it for the kind, at its place in the Tab-Delimited form.
    ColumnHeading Heading(OutputField field) const;
    // The share of the whole beside a File Count or Total Size column, shown when
    // Percentages is on too.
    ColumnHeading ShareHeading(OutputField field) const;
    // The columns every item report starts with in the Regular form: sequence number,
    // notes (Tab-Delimited only), computer and the three times of the item (the records
    // of both kinds of item name them alike).
    template <typename ItemOf>
    void AddLeadingColumns(ReportColumns& columns, ItemOf itemOf) const {
        const ScanStatistics& stats = stats_;
        columns.Add(SequenceColumn(style_, sequenceWidth_, Heading(OutputField::SequenceNo)));
        columns.Add(!options_.Notes.empty(), NotesColumn(options_.Notes, TabPlace(TabColumn::Notes)));
        columns.Add(ComputerColumn(stats.VolumeComputerName, stats.ComputerNameWidth, Heading(OutputField::ComputerName)));
        columns.Add(DateColumn(style_, Heading(OutputField::DateCreated), [itemOf](int64_t i) { return itemOf(i).DateCreated; }));
        columns.Add(DateColumn(style_, Heading(OutputField::DateModified), [itemOf](int64_t i) { return itemOf(i).DateModified; }));
        columns.Add(DateColumn(style_, Heading(OutputField::DateAccessed), [itemOf](int64_t i) { return itemOf(i).DateAccessed; }));
    }

    ReportContext& context_;
    ScanStatistics& stats_;
    const TextStyle style_;
    ReportKind kind_;
    const CommonReportOptions& options_;
    const ScanBase& scan_;
    int64_t count_;
    int sequenceWidth_;
    ReportColumns columns_;

private:
    void WriteSharedHeaderLines(ReportOutput& out, int64_t now);
    void WriteRunningTimes(ReportOutput& out);
    // The mount points a walk kept on one file system left out: a count and the first paths.
    void WriteMountsNotEntered(ReportOutput& out);
};

// The "Sorted by" header text: "Size in descending order", "(Not sorted)".
std::string SortDescription(SortKey key, SortOrder order);

}  // namespace quillory
