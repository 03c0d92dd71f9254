#include "report/directory_size_writer.h"

#include <algorithm>

#include "core/globals.h"
#include "core/scan_statistics.h"
#include "report/text_format.h"

namespace quillory {

namespace {
std::string Dashes(size_t n) { return std::string(std::min<size_t>(n, 200), '-'); }
const char* const kDateUnderline = "----------------";
const char* const kPercentTitle = "      (%)";
const char* const kPercentUnderline = "---------";
}  // namespace

DirectorySizeWriter::DirectorySizeWriter(const DirectorySizeScan& scan)
    : ReportWriter(ReportKind::DirectorySize, Options().DirectorySize, scan, scan.GetItemCount()),
      dirs_(scan),
      ds_(Options().DirectorySize) {}

std::string DirectorySizeWriter::IndentedName(const DirectoryItem& item) {
    if (item.Depth <= 1) return "/" + EscapeControls(item.Name);
    return " " + std::string(std::min<uint32_t>(item.Depth, 30), '.') + EscapeControls(item.Name);
}

void DirectorySizeWriter::ApplyMinimumWidths() {
    auto& stats = Statistics();
    stats.OwnerWidth = std::max<size_t>(stats.OwnerWidth, 5);
    stats.FileCountWidth = std::max<size_t>(stats.FileCountWidth, 5);
    stats.SizeWidth = std::max<size_t>(stats.SizeWidth, 10);
    stats.CompressedSizeWidth = std::max<size_t>(stats.CompressedSizeWidth, 15);
    stats.ComputerNameWidth = std::max<size_t>(stats.ComputerNameWidth, 8);
}

void DirectorySizeWriter::WriteOwnHeaderLines(ReportOutput& out) {
    const char* type = ds_.ReportType == DirectoryReportType::Summary    ? "High-level directory summary"
                       : ds_.ReportType == DirectoryReportType::Detailed ? "Detailed directory totals (subdirectories included)"
                                                                         : "";
    out.WriteLine(std::string("Report type...... ") + type);
    out.WriteLine(std::string("Sorted by........ ") +
                  (ds_.SortBy == DirectorySortKey::Name ? "Name in ascending order" : "(Not sorted)"));
    out.WriteLine("");
    out.WriteLine(AbbreviatePath(EscapeControls(ds_.BaseDirectory), false));
    out.WriteLine("");
}

std::string DirectorySizeWriter::RegularTitles(std::string& underline) {
    const auto& stats = Statistics();
    CellLine titles("  "), dashes("  ");
    auto add = [&](std::string_view title, std::string_view dash) {
        titles.Add(title);
        dashes.Add(dash);
    };
    auto addPercent = [&] {
        if (!ds_.OutputPercentages) return;
        titles.Append(kPercentTitle);
        dashes.Append(kPercentUnderline);
    };
    if (ds_.OutputSequenceNo) add(SequenceTitle(sequenceWidth_), SequenceUnderline(sequenceWidth_));
    if (ds_.OutputComputerName) add(LeftJustify("COMPUTER", stats.ComputerNameWidth), Dashes(stats.ComputerNameWidth));
    if (ds_.OutputDateCreated) add("CREATED         ", kDateUnderline);
    if (ds_.OutputDateModified) add("LAST MODIFIED   ", kDateUnderline);
    if (ds_.OutputDateAccessed) add("LAST ACCESSED   ", kDateUnderline);
    if (ds_.OutputFileCount) {
        add(RightJustify("FILES", stats.FileCountWidth), Dashes(stats.FileCountWidth));
        addPercent();
    }
    if (ds_.OutputSize) {
        add(RightJustify("TOTAL SIZE", stats.SizeWidth), Dashes(stats.SizeWidth));
        addPercent();
    }
    if (ds_.OutputCompressedSize)
        add(RightJustify("COMPRESSED SIZE", stats.CompressedSizeWidth), Dashes(stats.CompressedSizeWidth));
    if (ds_.OutputCompressionRatio) add("COMP%", "-----");
    if (ds_.OutputOwner) add(LeftJustify("OWNER", stats.OwnerWidth), Dashes(stats.OwnerWidth));
    if (ds_.OutputName) add("DIRECTORY", "--------------------");
    underline = dashes.Text();
    return titles.Text();
}

std::string DirectorySizeWriter::TabTitles() {
    CellLine titles("\t");
    if (ds_.OutputSequenceNo) titles.Add("Seq");
    if (!ds_.Notes.empty()) titles.Add("Notes");
    if (ds_.OutputComputerName) titles.Add("Computer");
    if (ds_.OutputName) titles.Add("Directory");
    if (ds_.OutputOwner) titles.Add("Owner");
    if (ds_.OutputSize) {
        titles.Add("Total Size");
        if (ds_.OutputPercentages) titles.Add("Size %");
    }
    if (ds_.OutputCompressedSize) titles.Add("Compressed Size");
    if (ds_.OutputCompressionRatio) titles.Add("Comp Ratio");
    if (ds_.OutputDateCreated) titles.Add("Created");
    if (ds_.OutputDateModified) titles.Add("Last Modified");
    if (ds_.OutputDateAccessed) titles.Add("Last Accessed");
    if (ds_.OutputFileCount) {
        titles.Add("Files");
        if (ds_.OutputPercentages) titles.Add("Files %");
    }
    return titles.Text();
}

void DirectorySizeWriter::WriteItem(ReportOutput& out, int64_t i) {
    const auto& stats = Statistics();
    const DirectoryItem& item = dirs_.Item(i);
    CellLine& cells = Regular() ? line_ : tabLine_;
    cells.Clear();
    const std::string size = FormatSize64(static_cast<int64_t>(item.TotalSize));
    const std::string compressed = FormatSize64(static_cast<int64_t>(item.TotalCompressedSize));
    const std::string files = FormatUnsignedCount(item.FileCount);
    if (!Regular()) {
        if (ds_.OutputSequenceNo) cells.Add(FormatCount(i + 1));
        if (!ds_.Notes.empty()) cells.Add(TabTextCell(ds_.Notes));
        if (ds_.OutputComputerName) cells.Add(TabTextCell(stats.VolumeComputerName));
        if (ds_.OutputName) cells.Add(TabTextCell(item.Path));
        if (ds_.OutputOwner) cells.Add(TabTextCell(item.Owner));
        if (ds_.OutputSize) {
            cells.Add(size);
            if (ds_.OutputPercentages) cells.Add(FormatDecimalPercent(item.SizePercent));
        }
        if (ds_.OutputCompressedSize) cells.Add(compressed);
        if (ds_.OutputCompressionRatio) cells.Add(FormatWholePercent(dirs_.GetItemCompressionRatio(i)));
        if (ds_.OutputDateCreated) cells.Add(FormatFileTime(item.DateCreated));
        if (ds_.OutputDateModified) cells.Add(FormatFileTime(item.DateModified));
        if (ds_.OutputDateAccessed) cells.Add(FormatFileTime(item.DateAccessed));
        if (ds_.OutputFileCount) {
            cells.Add(files);
            if (ds_.OutputPercentages) cells.Add(FormatDecimalPercent(item.FilesPercent));
        }
        out.WriteLine(cells.Text());
        return;
    }
    if (ds_.OutputSequenceNo) cells.Add(FormatSequenceCell(i + 1, sequenceWidth_));
    if (ds_.OutputComputerName) cells.Add(LeftJustify(stats.VolumeComputerName, stats.ComputerNameWidth));
    if (ds_.OutputDateCreated) cells.Add(FormatFileTime(item.DateCreated));
    if (ds_.OutputDateModified) cells.Add(FormatFileTime(item.DateModified));
    if (ds_.OutputDateAccessed) cells.Add(FormatFileTime(item.DateAccessed));
    if (ds_.OutputFileCount) {
        cells.Add(RightJustify(files, stats.FileCountWidth));
        if (ds_.OutputPercentages) cells.Append("  " + FormatDecimalPercent(item.FilesPercent));
    }
    if (ds_.OutputSize) {
        cells.Add(RightJustify(size, stats.SizeWidth));
        if (ds_.OutputPercentages) cells.Append("  " + FormatDecimalPercent(item.SizePercent));
    }
    if (ds_.OutputCompressedSize) cells.Add(RightJustify(compressed, stats.CompressedSizeWidth));
    if (ds_.OutputCompressionRatio) cells.Add(" " + FormatWholePercent(dirs_.GetItemCompressionRatio(i)) + " ");
    if (ds_.OutputOwner) cells.Add(LeftJustify(EscapeControls(item.Owner), stats.OwnerWidth));
    if (ds_.OutputName) cells.Add(IndentedName(item));
    out.WriteLine(cells.Text());
}

void DirectorySizeWriter::WriteTotals(ReportOutput& out) {
    auto total = [&](const std::string& number, const char* label) {
        out.WriteLine(RightJustify(number, kTotalsWidth) + label);
    };
    if (ds_.OutputSize) total(FormatSize64(static_cast<int64_t>(dirs_.GetTotalSize())), " TOTAL SIZE");
    if (ds_.OutputCompressedSize)
        total(FormatSize64(static_cast<int64_t>(dirs_.GetTotalCompressedSize())), " TOTAL SIZE (COMPRESSED)");
    if (ds_.OutputCompressionRatio)
        out.WriteLine(std::string(23, ' ') + FormatWholePercent(dirs_.GetOverallCompressionRatio()) +
                      " OVERALL COMPRESSION RATIO");
    if (ds_.OutputFileCount)
        out.WriteLine(std::string(12, ' ') + RightJustify(FormatUnsignedCount(dirs_.GetTotalFiles()), 14) + " FILES");
    total(FormatCount(count_), " DIRECTORIES PROCESSED");
}

void DirectorySizeWriter::WriteNoItemsBanner(ReportOutput& out) {
    const std::string stars(24, '*');
    out.WriteLine("");
    out.WriteLine(stars);
    out.WriteLine("* No directories found *");
    out.WriteLine(stars);
}

}  // namespace quillory
