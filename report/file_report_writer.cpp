#include "report/file_report_writer.h"

#include <algorithm>

#include "core/globals.h"
#include "core/scan_statistics.h"
#include "report/text_format.h"

namespace quillory {

namespace {

const char* ShownText(bool on) { return on ? "Shown" : "Not shown"; }

std::string Dashes(size_t n) { return std::string(std::min<size_t>(n, 200), '-'); }

const char* const kNameUnderline = "--------------------";
const char* const kDateUnderline = "----------------";

}  // namespace

FileReportWriter::FileReportWriter(ReportKind kind, const FileScan& scan)
    : ReportWriter(kind, Options().Common(kind), scan, scan.GetItemCount()),
      files_(scan),
      groupHeadings_(!Options().General.DontGroupByDirectory) {}

void FileReportWriter::ApplyMinimumWidths() {
    auto& stats = Statistics();
    stats.OwnerWidth = std::max<size_t>(stats.OwnerWidth, 5);
    stats.SizeWidth = std::max<size_t>(stats.SizeWidth, 4);
    stats.CompressedSizeWidth = std::max<size_t>(stats.CompressedSizeWidth, 9);
    stats.ComputerNameWidth = std::max<size_t>(stats.ComputerNameWidth, 8);
}

void FileReportWriter::WriteSearchCriteria(ReportOutput& out) {
    const ReportOptions& all = Options();
    switch (kind_) {
    case ReportKind::LargeFiles:
        out.WriteLine("Search criteria.. File size equal to or greater than " + all.LargeFiles.FileSize);
        break;
    case ReportKind::DeletionCandidates: {
        const DeletionCandidatesOptions& dc = all.DeletionCandidates;
        std::string line = "Search criteria..";
        if (dc.Tmp) line += " *.tmp";
        if (dc.Bak) line += " *.bak";
        if (dc.Gid) line += " *.gid";
        if (dc.Fts) line += " *.fts";
        if (dc.Tilde) line += " ~*.*";
        if (dc.Zip) line += " *.zip";
        out.WriteLine(line);
        break;
    }
    case ReportKind::TimeRange: {
        const TimeRangeOptions& tr = all.TimeRange;
        const char* label = tr.DateType == DateType::Modified   ? "Last Modified"
                            : tr.DateType == DateType::Accessed ? "Last Accessed"
                            : tr.DateType == DateType::Created  ? "Created"
                                                                : "";
        out.WriteLine(std::string("Search criteria.. ") + label);
        out.WriteLine("                  between " + FormatRangeTime(tr.DateFrom));
        out.WriteLine("                      and " + FormatRangeTime(tr.DateTo));
        break;
    }
    default: out.WriteLine("Search criteria.. " + all.FileListing.FileType); break;
    }
}

void FileReportWriter::WriteOwnHeaderLines(ReportOutput& out) {
    WriteSearchCriteria(out);
    out.WriteLine(std::string("Subdirectories... ") + (options_.IncludeSubdirectories ? "Searched" : "Not searched"));
    if (kind_ != ReportKind::DeletionCandidates) {
        out.WriteLine(std::string("Hidden files..... ") + ShownText(options_.ShowHidden));
        out.WriteLine(std::string("System files..... ") + ShownText(options_.ShowSystem));
    }
    if (files_.HasEntryKind()) out.WriteLine(std::string("Directories...... ") + ShownText(options_.ShowDirectories));
    out.WriteLine("Sorted by........ " + SortDescription(options_.SortBy, options_.SortOrder));
    out.WriteLine("");
}

std::string FileReportWriter::RegularTitles(std::string& underline) {
    const auto& stats = Statistics();
    CellLine titles("  "), dashes("  ");
    auto add = [&](std::string_view title, std::string_view dash) {
        titles.Add(title);
        dashes.Add(dash);
    };
    const CommonReportOptions& o = options_;
    if (o.OutputSequenceNo) add(SequenceTitle(sequenceWidth_), SequenceUnderline(sequenceWidth_));
    if (o.OutputComputerName) add(LeftJustify("COMPUTER", stats.ComputerNameWidth), Dashes(stats.ComputerNameWidth));
    if (o.OutputDateCreated) add("CREATED         ", kDateUnderline);
    if (o.OutputDateModified) add("LAST MODIFIED   ", kDateUnderline);
    if (o.OutputDateAccessed) add("LAST ACCESSED   ", kDateUnderline);
    if (o.OutputSize) add(RightJustify("SIZE", stats.SizeWidth), Dashes(stats.SizeWidth));
    if (o.OutputCompressedSize)
        add(RightJustify("COMP SIZE", stats.CompressedSizeWidth), Dashes(stats.CompressedSizeWidth));
    if (o.OutputCompressionRatio) add("COMP%", "-----");
    if (o.OutputAttributes) add("ATTRIB", "------");
    if (o.OutputOwner) add(LeftJustify("OWNER", stats.OwnerWidth), Dashes(stats.OwnerWidth));
    if (o.OutputName) add("FILE NAME", kNameUnderline);
    underline = dashes.Text();
    return titles.Text();
}

std::string FileReportWriter::TabTitles() {
    const CommonReportOptions& o = options_;
    CellLine titles("\t");
    if (o.OutputSequenceNo) titles.Add("Seq");
    if (!o.Notes.empty()) titles.Add("Notes");
    if (o.OutputComputerName) titles.Add("Computer");
    if (o.OutputName) titles.Add("Directory\tFile Name");
    if (o.OutputOwner) titles.Add("Owner");
    if (o.OutputSize) titles.Add("Size");
    if (o.OutputCompressedSize) titles.Add("Compressed Size");
    if (o.OutputCompressionRatio) titles.Add("Comp Ratio");
    if (o.OutputDateCreated) titles.Add("Created");
    if (o.OutputDateModified) titles.Add("Last Modified");
    if (o.OutputDateAccessed) titles.Add("Last Accessed");
    if (o.OutputAttributes) titles.Add("Hid\tSys\tR/O\tArc");
    return titles.Text();
}

std::string FileReportWriter::NameCell(int64_t i) const {
    std::string cell;
    if (files_.HasEntryKind() && files_.Item(i).Has(FileItem::kDirectory)) cell = "<DIR> ";
    cell += EscapeControls(files_.GetItemName(i));
    return cell;
}

void FileReportWriter::WriteItem(ReportOutput& out, int64_t i) {
    const auto& stats = Statistics();
    const CommonReportOptions& o = options_;
    const FileItem& item = files_.Item(i);
    if (!Regular()) {
        CellLine& cells = tabLine_;
        cells.Clear();
        if (o.OutputSequenceNo) cells.Add(FormatCount(i + 1));
        if (!o.Notes.empty()) cells.Add(TabTextCell(o.Notes));
        if (o.OutputComputerName) cells.Add(TabTextCell(stats.VolumeComputerName));
        if (o.OutputName) {
            cells.Add(TabTextCell(files_.GetItemDirectory(i)));
            cells.Add(TabTextCell(NameCell(i)));
        }
        if (o.OutputOwner) cells.Add(TabTextCell(files_.GetItemOwner(i)));
        if (o.OutputSize) cells.Add(FormatUnsignedCount(item.Size));
        if (o.OutputCompressedSize) cells.Add(FormatUnsignedCount(files_.GetItemCompressedSize(i)));
        if (o.OutputCompressionRatio) cells.Add(FormatWholePercent(files_.GetItemCompressionRatio(i)));
        if (o.OutputDateCreated) cells.Add(FormatFileTime(item.DateCreated));
        if (o.OutputDateModified) cells.Add(FormatFileTime(item.DateModified));
        if (o.OutputDateAccessed) cells.Add(FormatFileTime(item.DateAccessed));
        if (o.OutputAttributes) {
            cells.Add(item.Has(FileItem::kHidden) ? "H" : "");
            cells.Add(item.Has(FileItem::kSystem) ? "S" : "");
            cells.Add(item.Has(FileItem::kReadOnly) ? "R" : "");
            cells.Add(item.Has(FileItem::kArchive) ? "A" : "");
        }
        out.WriteLine(cells.Text());
        return;
    }

    if (groupHeadings_) {
        const std::string& directory = files_.GetItemDirectory(i);
        if (i == 0 || directory != previousDirectory_) {
            out.WriteLine("");
            out.WriteLine(AbbreviatePath(EscapeControls(directory), false));
            previousDirectory_ = directory;
        }
    }
    CellLine& cells = line_;
    cells.Clear();
    if (o.OutputSequenceNo) cells.Add(FormatSequenceCell(i + 1, sequenceWidth_));
    if (o.OutputComputerName) cells.Add(LeftJustify(stats.VolumeComputerName, stats.ComputerNameWidth));
    if (o.OutputDateCreated) cells.Add(FormatFileTime(item.DateCreated));
    if (o.OutputDateModified) cells.Add(FormatFileTime(item.DateModified));
    if (o.OutputDateAccessed) cells.Add(FormatFileTime(item.DateAccessed));
    if (o.OutputSize) cells.Add(RightJustify(FormatUnsignedCount(item.Size), stats.SizeWidth));
    if (o.OutputCompressedSize)
        cells.Add(RightJustify(FormatUnsignedCount(files_.GetItemCompressedSize(i)), stats.CompressedSizeWidth));
    if (o.OutputCompressionRatio) cells.Add(" " + FormatWholePercent(files_.GetItemCompressionRatio(i)) + " ");
    if (o.OutputAttributes) {
        char attributes[] = {' ',
                             item.Has(FileItem::kHidden) ? 'H' : ' ',
                             item.Has(FileItem::kSystem) ? 'S' : ' ',
                             item.Has(FileItem::kReadOnly) ? 'R' : ' ',
                             item.Has(FileItem::kArchive) ? 'A' : ' ',
                             ' '};
        cells.Add(std::string_view(attributes, sizeof attributes));
    }
    if (o.OutputOwner) cells.Add(LeftJustify(EscapeControls(files_.GetItemOwner(i)), stats.OwnerWidth));
    if (o.OutputName) cells.Add(NameCell(i));
    out.WriteLine(cells.Text());
}

void FileReportWriter::WriteTotals(ReportOutput& out) {
    const CommonReportOptions& o = options_;
    auto total = [&](const std::string& number, const char* label) {
        out.WriteLine(RightJustify(number, kTotalsWidth) + label);
    };
    if (o.OutputSize) total(FormatSize64(static_cast<int64_t>(files_.GetTotalSize())), " TOTAL SIZE");
    if (o.OutputCompressedSize)
        total(FormatSize64(static_cast<int64_t>(files_.GetTotalCompressedSize())), " TOTAL SIZE (COMPRESSED)");
    if (o.OutputCompressionRatio)
        out.WriteLine(std::string(23, ' ') + FormatWholePercent(files_.GetOverallCompressionRatio()) +
                      " OVERALL COMPRESSION RATIO");
    total(FormatCount(files_.GetFilesListed()), " FILES");
    if (files_.HasEntryKind() && o.ShowDirectories) total(FormatCount(files_.GetDirectoriesListed()), " DIRECTORIES");
}

}  // namespace quillory
