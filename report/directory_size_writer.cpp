#include "report/directory_size_writer.h"

#include <algorithm>

#include "report/text_format.h"

namespace quillory {

DirectorySizeWriter::DirectorySizeWriter(ReportContext& context, const DirectorySizeScan& scan)
    : ReportWriter(context, context.Options.DirectorySize, scan, scan.GetItemCount()),
      dirs_(scan),
      ds_(context.Options.DirectorySize) {}

void DirectorySizeWriter::AppendIndentedName(std::string& out, uint32_t depth, std::string_view name) {
    if (depth <= 1) {
        out += '/';
    } else {
        out += ' ';
        out.append(std::min<uint32_t>(depth, 30), '.');
    }
    AppendEscaped(out, name);
}

void DirectorySizeWriter::ApplyMinimumWidths() {
    ScanStatistics& stats = stats_;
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
    out.WriteLine(AbbreviatePath(style_, EscapeControls(ds_.BaseDirectory), false));
    out.WriteLine("");
}

namespace {

constexpr TabField kTabOrder[] = {
    TabField::Sequence,       TabField::Notes,           TabField::Computer,    TabField::Name,
    TabField::Owner,          TabField::Size,            TabField::SizePercent, TabField::CompressedSize,
    TabField::CompressionRatio, TabField::DateCreated,   TabField::DateModified, TabField::DateAccessed,
    TabField::FileCount,      TabField::FilesPercent,
};
int PlaceOf(TabField field) { return TabPlace(kTabOrder, field); }

// The share of a directory's files or size, glued to its count in the Regular form.
ReportColumns::Column PercentColumn(const TextStyle& style, const char* tabTitle, int tabPlace,
                                    std::function<double(int64_t)> percent) {
    return {"      (%)", Dashes(9), true, tabPlace, tabTitle,
            [s = &style, percent](CellLine& line, int64_t i) {
                std::string& text = line.Glued();
                text += "  ";
                text += FormatDecimalPercent(*s, percent(i));
            },
            [s = &style, percent](CellLine& line, int64_t i) { line.Add(FormatDecimalPercent(*s, percent(i))); }};
}

}  // namespace

void DirectorySizeWriter::DescribeColumns(ReportColumns& columns) {
    const ScanStatistics& stats = stats_;
    const DirectorySizeScan& d = dirs_;
    AddLeadingColumns(columns, style_, ds_, sequenceWidth_, stats.VolumeComputerName, stats.ComputerNameWidth, kTabOrder,
                      [&d](int64_t i) -> const DirectoryItem& { return d.Item(i); });
    columns.Add(ds_.OutputFileCount,
                NumberColumn(style_, "FILES", "Files", stats.FileCountWidth, PlaceOf(TabField::FileCount), [&d](int64_t i) { return d.Item(i).FileCount; }));
    columns.Add(ds_.OutputFileCount && ds_.OutputPercentages,
                PercentColumn(style_, "Files %", PlaceOf(TabField::FilesPercent), [&d](int64_t i) { return d.GetItemFilesPercent(i); }));
    columns.Add(ds_.OutputSize, NumberColumn(style_, "TOTAL SIZE", "Total Size", stats.SizeWidth, PlaceOf(TabField::Size),
                                             [&d](int64_t i) { return d.Item(i).TotalSize; }));
    columns.Add(ds_.OutputSize && ds_.OutputPercentages,
                PercentColumn(style_, "Size %", PlaceOf(TabField::SizePercent), [&d](int64_t i) { return d.GetItemSizePercent(i); }));
    columns.Add(ds_.OutputCompressedSize, NumberColumn(style_, "COMPRESSED SIZE", "Compressed Size", stats.CompressedSizeWidth, PlaceOf(TabField::CompressedSize),
                                                       [&d](int64_t i) { return d.Item(i).TotalCompressedSize; }));
    columns.Add(ds_.OutputCompressionRatio,
                CompressionRatioColumn(PlaceOf(TabField::CompressionRatio), [&d](int64_t i) { return d.GetItemCompressionRatio(i); }));
    columns.Add(ds_.OutputOwner,
                OwnerColumn(stats.OwnerWidth, PlaceOf(TabField::Owner), [&d](int64_t i) -> const std::string& { return d.GetItemOwner(i); }));
    columns.Add(ds_.OutputName, {"DIRECTORY", Dashes(20), false, PlaceOf(TabField::Name), "Directory",
                                 [&d](CellLine& line, int64_t i) { AppendIndentedName(line.Next(), d.GetItemDepth(i), d.GetItemName(i)); },
                                 [&d](CellLine& line, int64_t i) { AppendTabTextCell(line.Next(), d.GetItemPath(i)); }});
}

void DirectorySizeWriter::WriteTotals(ReportOutput& out) {
    WriteSizeTotals(out);
    if (ds_.OutputFileCount)
        out.WriteLine(std::string(12, ' ') + RightJustify(FormatUnsignedCount(style_, dirs_.GetTotalFiles()), 14) + " FILES");
    WriteTotalLine(out, FormatCount(style_, count_), " DIRECTORIES PROCESSED");
}

// The owners' block: files and size per owner, largest first, with its own titles.
void DirectorySizeWriter::WriteClosingLines(ReportOutput& out) {
    if (!ds_.OwnerTotals) return;
    const std::vector<RecordedOwner>& owners = dirs_.GetOwnerTotals();
    if (owners.empty()) return;
    size_t ownerWidth = 5, filesWidth = 5, sizeWidth = 10;
    for (const RecordedOwner& o : owners) {
        ownerWidth = std::max(ownerWidth, TextCells(EscapeControls(o.Owner)));
        filesWidth = std::max(filesWidth, FormatUnsignedCount(style_, o.Files).size());
        sizeWidth = std::max(sizeWidth, FormatUnsignedCount(style_, o.Size).size());
    }
    const uint64_t whole = dirs_.GetTotalSize();
    ReportColumns columns;
    columns.Add(true, OwnerColumn(ownerWidth, 0, [&owners](int64_t i) -> const std::string& { return owners[i].Owner; }));
    columns.Add(true, NumberColumn(style_, "FILES", "Files", filesWidth, 1, [&owners](int64_t i) { return owners[i].Files; }));
    columns.Add(true, NumberColumn(style_, "TOTAL SIZE", "Total Size", sizeWidth, 2,
                                   [&owners](int64_t i) { return owners[i].Size; }));
    auto percent = [this, &owners, whole](int64_t i) {
        return FormatDecimalPercent(style_, whole == 0 ? 0.0 : double(owners[i].Size) / double(whole) * 100.0);
    };
    columns.Add(true, {" SIZE %", Dashes(7), false, 3, "Size %",
                       [percent](CellLine& line, int64_t i) { line.Add(percent(i)); },
                       [percent](CellLine& line, int64_t i) { line.Add(percent(i)); }});
    out.WriteLine("");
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
    const std::string stars(24, '*');
    out.WriteLine("");
    out.WriteLine(stars);
    out.WriteLine("* No directories found *");
    out.WriteLine(stars);
}

}  // namespace quillory
