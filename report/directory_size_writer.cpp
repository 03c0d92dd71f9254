/*
 * Writes the Directory Size report by filling in ReportWriter's hooks. The constructor hands the
 * base the directory-size options, the scan and its item count, and keeps the scan and options for
 * the hooks. DescribeColumns builds each column from lambdas that read the scan by row index, each
 * with a Regular cell and a Tab-Delimited cell. The header, totals and no-items hooks write fixed
 * lines. The closing hook builds a second, self-contained ReportColumns table for the per-owner
 * totals, measuring its own widths from those totals.
 */
#include "report/directory_size_writer.h"

#include <algorithm>

#include "report/text_format.h"

namespace quillory {

DirectorySizeWriter::DirectorySizeWriter(ReportContext& context, const DirectorySizeScan& scan)
    : ReportWriter(context, context.Options.DirectorySize, scan, scan.GetItemCount()),
      dirs_(scan),
      ds_(context.Options.DirectorySize) {}

// Depth 0 and 1 both give "/" before the name. Deeper rows get a blank and one dot per level,
// capped at 30 dots, so depth 3 and "logs" give " ...logs", and depth 50 gives 30 dots. The name
// goes through AppendEscaped.
void DirectorySizeWriter::AppendIndentedName(std::string& out, uint32_t depth, std::string_view name) {
    if (depth <= 1) {
        out += '/';
    } else {
        out += ' ';
        out.append(std::min<uint32_t>(depth, 30), '.');
    }
    AppendEscaped(out, name);
}

void DirectorySizeWriter::WriteOwnHeaderLines(ReportOutput& out) {
    // Any other report type leaves the label empty, so the line ends after the dots.
    const char* type = ds_.ReportType == DirectoryReportType::Summary    ? "High-level directory summary"
                       : ds_.ReportType == DirectoryReportType::Detailed ? "Detailed directory totals (subdirectories included)"
                                                                         : "";
    out.WriteLine(std::string("Report type...... ") + type);
    out.WriteLine(std::string("Sorted by........ ") +
                  (ds_.SortBy == DirectorySortKey::Name ? "Name in ascending order" : "(Not sorted)"));
    out.WriteLine("");
    // Control characters in the base directory are escaped before the path is abbreviated.
    out.WriteLine(AbbreviatePath(style_, EscapeControls(ds_.BaseDirectory), false));
    out.WriteLine("");
}

namespace {

// The share of a directory's files or size, glued to its count in the Regular form.
ReportColumns::Column PercentColumn(const TextStyle& style, const ColumnHeading& heading,
                                    std::function<double(int64_t)> percent) {
    // Title and underline are both 9 cells wide. The Regular cell writes into line.Glued() rather
    // than a new cell, adding two blanks and the percent. The Tab cell is a separate cell. The
    // style is captured by pointer, so the TextStyle must outlive the column.
    return {RightJustify(heading.Title, 9), Dashes(9), true, heading.TabPlace, heading.TabTitle,
            [s = &style, percent](CellLine& line, int64_t i) {
                std::string& text = line.Glued();
                text += "  ";
                text += FormatDecimalPercent(*s, percent(i));
            },
            [s = &style, percent](CellLine& line, int64_t i) { line.Add(FormatDecimalPercent(*s, percent(i))); },
            heading.Shown};
}

}  // namespace

void DirectorySizeWriter::DescribeColumns(ReportColumns& columns) {
    const ScanStatistics& stats = stats_;
    const DirectorySizeScan& d = dirs_;
    // The shared leading columns read the same DirectoryItem for each row index. The order of the
    // Add calls below is the order of the columns.
    AddLeadingColumns(columns, [&d](int64_t i) -> const DirectoryItem& { return d.Item(i); });
    columns.Add(NumberColumn(style_, Heading(OutputField::FileCount), stats.FileCountWidth,
                             [&d](int64_t i) { return d.Item(i).FileCount; }));
    columns.Add(PercentColumn(style_, ShareHeading(OutputField::FileCount), [&d](int64_t i) { return d.GetItemFilesPercent(i); }));
    columns.Add(NumberColumn(style_, Heading(OutputField::Size), stats.SizeWidth, [&d](int64_t i) { return d.Item(i).TotalSize; }));
    columns.Add(PercentColumn(style_, ShareHeading(OutputField::Size), [&d](int64_t i) { return d.GetItemSizePercent(i); }));
    columns.Add(NumberColumn(style_, Heading(OutputField::CompressedSize), stats.CompressedSizeWidth,
                             [&d](int64_t i) { return d.Item(i).TotalCompressedSize; }));
    columns.Add(CompressionRatioColumn(Heading(OutputField::CompressionRatio), [&d](int64_t i) { return d.GetItemCompressionRatio(i); }));
    columns.Add(OwnerColumn(Heading(OutputField::Owner), stats.OwnerWidth,
                            [&d](int64_t i) -> const std::string& { return d.GetItemOwner(i); }));
    const ColumnHeading name = Heading(OutputField::Name);
    // The Regular form shows the name indented by depth, so the tree can be read top-down. The Tab
    // form gives the full path in one spreadsheet-quoted cell instead.
    columns.Add({name.Title, Dashes(20), false, name.TabPlace, name.TabTitle,
                 [&d](CellLine& line, int64_t i) { AppendIndentedName(line.Next(), d.GetItemDepth(i), d.GetItemName(i)); },
                 [&d](CellLine& line, int64_t i) { AppendTabTextCell(line.Next(), d.GetItemPath(i)); }, name.Shown});
}

// The FILES line appears only when the file-count column is shown. It is a 14-cell right-justified
// number after 12 blanks. The directory count always follows, taken from count_.
void DirectorySizeWriter::WriteTotals(ReportOutput& out) {
    WriteSizeTotals(out);
    if (Shows(OutputField::FileCount))
        out.WriteLine(std::string(12, ' ') + RightJustify(FormatUnsignedCount(style_, dirs_.GetTotalFiles()), 14) + " FILES");
    WriteTotalLine(out, FormatCount(style_, count_), " DIRECTORIES PROCESSED");
}

// The owners' block: files and size per owner, largest first, with its own titles.
void DirectorySizeWriter::WriteClosingLines(ReportOutput& out) {
    // Nothing is written, not even the blank line, when owner totals are off or none were
    // recorded.
    if (!ds_.OwnerTotals) return;
    const std::vector<RecordedOwner>& owners = dirs_.GetOwnerTotals();
    if (owners.empty()) return;
    // The minimum widths equal the titles: "OWNER" and "FILES" are 5 cells, "TOTAL SIZE" is 10.
    // Each grows to the widest escaped owner name or formatted count.
    size_t ownerWidth = 5, filesWidth = 5, sizeWidth = 10;
    for (const RecordedOwner& o : owners) {
        ownerWidth = std::max(ownerWidth, TextCells(EscapeControls(o.Owner)));
        filesWidth = std::max(filesWidth, FormatUnsignedCount(style_, o.Files).size());
        sizeWidth = std::max(sizeWidth, FormatUnsignedCount(style_, o.Size).size());
    }
    const uint64_t whole = dirs_.GetTotalSize();
    ReportColumns columns;
    columns.Add(OwnerColumn({"OWNER", "Owner", 0}, ownerWidth, [&owners](int64_t i) -> const std::string& { return owners[i].Owner; }));
    columns.Add(NumberColumn(style_, {"FILES", "Files", 1}, filesWidth, [&owners](int64_t i) { return owners[i].Files; }));
    columns.Add(NumberColumn(style_, {"TOTAL SIZE", "Total Size", 2}, sizeWidth,
                             [&owners](int64_t i) { return owners[i].Size; }));
    // The share is measured against the scan's total size. For example, an owner with 250 of 1,000
    // bytes gets 25.0. A total of zero gives 0.0 instead of dividing by zero.
    auto percent = [this, &owners, whole](int64_t i) {
        return FormatDecimalPercent(style_, whole == 0 ? 0.0 : double(owners[i].Size) / double(whole) * 100.0);
    };
    // The Size % column shows the same text in both forms, under a 7-dash underline.
    columns.Add(true, {" SIZE %", Dashes(7), false, 3, "Size %",
                       [percent](CellLine& line, int64_t i) { line.Add(percent(i)); },
                       [percent](CellLine& line, int64_t i) { line.Add(percent(i)); }});
    out.WriteLine("");
    // The Regular form gets titles plus an underline filled in by RegularTitles. The Tab form gets
    // one title row and no underline.
    if (Regular()) {
        std::string underline;
        out.WriteLine(columns.RegularTitles(underline));
        out.WriteLine(underline);
        for (size_t i = 0; i < owners.size(); ++i) out.WriteLine(columns.RegularLine(static_cast<int64_t>(i)));
    } else {
        out.WriteLine(columns.TabTitles());
        for (size_t i = 0; i < owners.size(); ++i) out.WriteLine(columns.TabLine(static_cast<int64_t>(i)));
    }
}

void DirectorySizeWriter::WriteNoItemsBanner(ReportOutput& out) {
    // Twenty-four stars is exactly the length of "* No directories found *", so the box lines
    // match.
    const std::string stars(24, '*');
    out.WriteLine("");
    out.WriteLine(stars);
    out.WriteLine("* No directories found *");
    out.WriteLine(stars);
}

}  // namespace quillory
