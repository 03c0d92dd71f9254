/*
 * One writer serves the four file report kinds. The kinds differ only through a FileSearchHeader,
 * which holds a function that writes the criteria lines and a flag for the hidden and system
 * lines. The constructor gives ReportWriter the options of the kind being written, keeps the scan
 * and header, and groups by directory unless the general options forbid it. DescribeColumns
 * defines size, compression, attributes, owner and name columns. WriteItem puts a directory
 * heading before the first item of each new directory in the Regular form, then lets the base
 * write the item line. WriteTotals adds the file count and, when directories are listed, the
 * directory count.
 */
#include "report/file_report_writer.h"

#include <algorithm>

#include "report/text_format.h"

namespace quillory {

namespace {

const char* ShownText(bool on) { return on ? "Shown" : "Not shown"; }

void FileListingCriteriaLines(const ReportOptions& options, const TextStyle&, ReportOutput& out) {
    // The file type is shown exactly as it is held in the options.
    out.WriteLine("Search criteria.. " + options.FileListing.FileType);
}

void LargeFilesCriteriaLines(const ReportOptions& options, const TextStyle&, ReportOutput& out) {
    out.WriteLine("Search criteria.. File size equal to or greater than " + options.LargeFiles.FileSize);
}

void DeletionCandidatesCriteriaLines(const ReportOptions& options, const TextStyle&, ReportOutput& out) {
    // One pattern is added per enabled flag, in a fixed order. With no flag set, the line is just
    // "Search criteria..".
    const DeletionCandidatesOptions& dc = options.DeletionCandidates;
    std::string line = "Search criteria..";
    if (dc.Tmp) line += " *.tmp";
    if (dc.Bak) line += " *.bak";
    if (dc.Gid) line += " *.gid";
    if (dc.Fts) line += " *.fts";
    if (dc.Tilde) line += " ~*.*";
    if (dc.Zip) line += " *.zip";
    out.WriteLine(line);
}

void TimeRangeCriteriaLines(const ReportOptions& options, const TextStyle& style, ReportOutput& out) {
    const TimeRangeOptions& tr = options.TimeRange;
    // A date type other than these three leaves the label empty.
    const char* label = tr.DateType == DateType::Modified   ? "Last Modified"
                        : tr.DateType == DateType::Accessed ? "Last Accessed"
                        : tr.DateType == DateType::Created  ? "Created"
                                                            : "";
    out.WriteLine(std::string("Search criteria.. ") + label);
    // The 18 blanks match the width of "Search criteria.. ". With "and" 4 blanks further in,
    // "between" and "and" both end at cell 26.
    out.WriteLine("                  between " + FormatRangeTime(style, tr.DateFrom));
    out.WriteLine("                      and " + FormatRangeTime(style, tr.DateTo));
}

}  // namespace

// The second field is HiddenAndSystem; only Deletion Candidates leaves it off.
const FileSearchHeader kFileListingHeader{FileListingCriteriaLines, true};
const FileSearchHeader kLargeFilesHeader{LargeFilesCriteriaLines, true};
// Deletion candidates are picked by name whatever their attributes.
const FileSearchHeader kDeletionCandidatesHeader{DeletionCandidatesCriteriaLines, false};
const FileSearchHeader kTimeRangeHeader{TimeRangeCriteriaLines, true};

FileReportWriter::FileReportWriter(ReportContext& context, const FileScan& scan, const FileSearchHeader& header)
    : ReportWriter(context, context.Options.Common(context.Kind()), scan, scan.GetItemCount()),
      files_(scan),
      header_(header),
      groupHeadings_(!context.Options.General.DontGroupByDirectory) {}

void FileReportWriter::WriteOwnHeaderLines(ReportOutput& out) {
    header_.CriteriaLines(context_.Options, style_, out);
    out.WriteLine(std::string("Subdirectories... ") + (options_.IncludeSubdirectories ? "Searched" : "Not searched"));
    // Kinds whose header flag is off skip both the hidden and the system lines.
    if (header_.HiddenAndSystem) {
        out.WriteLine(std::string("Hidden files..... ") + ShownText(options_.ShowHidden));
        out.WriteLine(std::string("System files..... ") + ShownText(options_.ShowSystem));
    }
    // The Directories line appears only when the scan records whether each entry is a directory.
    if (files_.HasEntryKind()) out.WriteLine(std::string("Directories...... ") + ShownText(options_.ShowDirectories));
    out.WriteLine("Sorted by........ " + SortDescription(options_.SortBy, options_.SortOrder));
    out.WriteLine("");
}

void FileReportWriter::DescribeColumns(ReportColumns& columns) {
    const ScanStatistics& stats = stats_;
    const FileScan& f = files_;
    AddLeadingColumns(columns, [&f](int64_t i) { return f.Item(i); });
    columns.Add(NumberColumn(style_, Heading(OutputField::Size), stats.SizeWidth, [&f](int64_t i) { return f.GetItemSize(i); }));
    columns.Add(NumberColumn(style_, Heading(OutputField::CompressedSize), stats.CompressedSizeWidth,
                             [&f](int64_t i) { return f.GetItemCompressedSize(i); }));
    columns.Add(CompressionRatioColumn(Heading(OutputField::CompressionRatio), [&f](int64_t i) { return f.GetItemCompressionRatio(i); }));
    const ColumnHeading attributes = Heading(OutputField::Attributes);
    const std::string attributesTitle = attributes.Title;
    // The underline is exactly as long as the attributes title.
    columns.Add({attributesTitle, Dashes(attributesTitle.size()), false, attributes.TabPlace, attributes.TabTitle,
                 [&f](CellLine& line, int64_t i) {
                     const FileItem& item = f.Item(i);
                     // The Regular cell is six characters: a blank, then H, S, R and A or a blank
                     // each, then a blank. A hidden read-only file gives " H R  ".
                     const char cell[] = {' ',
                                          item.Has(FileItem::kHidden) ? 'H' : ' ',
                                          item.Has(FileItem::kSystem) ? 'S' : ' ',
                                          item.Has(FileItem::kReadOnly) ? 'R' : ' ',
                                          item.Has(FileItem::kArchive) ? 'A' : ' ',
                                          ' '};
                     line.Add(std::string_view(cell, sizeof cell));
                 },
                 [&f](CellLine& line, int64_t i) {
                     const FileItem& item = f.Item(i);
                     // The Tab form gives four cells, each holding its letter or nothing, so a
                     // hidden read-only file gives "H", "", "R", "".
                     line.Add(item.Has(FileItem::kHidden) ? "H" : "");
                     line.Add(item.Has(FileItem::kSystem) ? "S" : "");
                     line.Add(item.Has(FileItem::kReadOnly) ? "R" : "");
                     line.Add(item.Has(FileItem::kArchive) ? "A" : "");
                 },
                 attributes.Shown});
    columns.Add(OwnerColumn(Heading(OutputField::Owner), stats.OwnerWidth,
                            [&f](int64_t i) -> const std::string& { return f.GetItemOwner(i); }));
    const ColumnHeading name = Heading(OutputField::Name);
    columns.Add({name.Title, Dashes(20), false, name.TabPlace, name.TabTitle,
                 [this](CellLine& line, int64_t i) { AppendNameCell(line.Next(), i); },
                 [this, &f](CellLine& line, int64_t i) {
                     AppendTabTextCell(line.Next(), f.GetItemDirectory(i));
                     // "<DIR> " never needs the spreadsheet's quote.
                     std::string& text = line.Next();
                     if (IsListedDirectory(i)) {
                         AppendNameCell(text, i);
                     } else {
                         AppendTabTextCell(text, files_.GetItemName(i));
                     }
                 },
                 name.Shown});
}

// Without entry kinds in the scan, the kDirectory flag is ignored, so no "<DIR> " marker or
// directory count appears.
bool FileReportWriter::IsListedDirectory(int64_t i) const {
    return files_.HasEntryKind() && files_.Item(i).Has(FileItem::kDirectory);
}

void FileReportWriter::AppendNameCell(std::string& out, int64_t i) const {
    if (IsListedDirectory(i)) out += "<DIR> ";
    AppendEscaped(out, files_.GetItemName(i));
}

// Regular reports group their items under a heading per directory.
void FileReportWriter::WriteItem(ReportOutput& out, int64_t i) {
    // Headings appear only in the Regular form, and only when grouping is on.
    if (Regular() && groupHeadings_) {
        // Each directory the walk met has a record of its own, so a new record is a
        // new heading, found without spelling the directory out for every item.
        const uint32_t directory = files_.Item(i).DirectoryIndex;
        // i == 0 forces the first heading even when the first item's DirectoryIndex equals the
        // initial previousDirectory_ of 0.
        if (i == 0 || directory != previousDirectory_) {
            out.WriteLine("");
            // Escaped into a text kept from heading to heading, then shortened
            // straight into the output.
            heading_.clear();
            AppendEscaped(heading_, files_.GetItemDirectory(i));
            // The escaped directory is abbreviated and written straight into an open output line,
            // which must be closed before anything else is written.
            AppendAbbreviatedPath(out.OpenLine(), style_, heading_, false);
            out.CloseLine();
            previousDirectory_ = directory;
        }
    }
    // The base writes the item's own line after any heading.
    ReportWriter::WriteItem(out, i);
}

void FileReportWriter::WriteTotals(ReportOutput& out) {
    WriteSizeTotals(out);
    // The FILES line is always written. The DIRECTORIES line needs both entry kinds in the scan
    // and the option to show directories.
    WriteTotalLine(out, FormatCount(style_, files_.GetFilesListed()), " FILES");
    if (files_.HasEntryKind() && options_.ShowDirectories)
        WriteTotalLine(out, FormatCount(style_, files_.GetDirectoriesListed()), " DIRECTORIES");
}

}  // namespace quillory
