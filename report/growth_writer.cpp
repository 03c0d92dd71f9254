#include "report/growth_writer.h"

#include <algorithm>

#include "report/text_format.h"

namespace quillory {

namespace {

using Section = GrowthWriter::Line::Section;

// Per section, in the order of the enumeration: the Regular form's heading, and the
// cell that names the section of each line in the Tab-Delimited form.
struct SectionNames {
    const char* Heading;
    const char* Cell;
};
constexpr SectionNames kSections[] = {
    {"Directories that changed", "Directory"},  {"New large files", "New large file"},
    {"Vanished large files", "Vanished large file"}, {"Large files that grew", "Grown large file"},
    {"Owners", "Owner"},
};

const SectionNames& NamesOf(Section section) { return kSections[static_cast<size_t>(section)]; }

const char* PresenceOf(GrowthPresence presence) {
    return presence == GrowthPresence::Appeared ? "(new)" : presence == GrowthPresence::Vanished ? "(gone)" : nullptr;
}

}  // namespace

std::vector<GrowthWriter::Line> GrowthLines(const GrowthResult& r, bool owners) {
    std::vector<GrowthWriter::Line> lines;
    // The first scan of a base has nothing to compare: the report says so in one line.
    if (!r.HasEarlier) return lines;
    for (const DirectoryChange& d : r.Directories)
        lines.push_back({Section::Directory, PresenceOf(d.Presence), d.Presence != GrowthPresence::Appeared,
                         d.Presence != GrowthPresence::Vanished, d.OldSize, d.NewSize, d.Change, d.ChangePercent,
                         d.FilesChange, &d.Path});
    auto files = [&lines](Section section, const std::vector<LargeFileChange>& changes, const char* presence) {
        for (const LargeFileChange& f : changes) {
            std::optional<double> percent;
            if (f.OldSize > 0 && f.NewSize > 0)
                percent = static_cast<double>(f.Change) / static_cast<double>(f.OldSize) * 100.0;
            lines.push_back({section, presence, section != Section::NewLargeFile, section != Section::VanishedLargeFile,
                             f.OldSize, f.NewSize, f.Change, percent, std::nullopt, &f.Path});
        }
    };
    files(Section::NewLargeFile, r.NewLargeFiles, "(new)");
    files(Section::VanishedLargeFile, r.VanishedLargeFiles, "(gone)");
    files(Section::GrownLargeFile, r.GrownLargeFiles, nullptr);
    if (owners) {
        for (const OwnerChange& o : r.Owners) {
            std::optional<double> percent;
            if (o.OldSize > 0) percent = static_cast<double>(o.Change) / static_cast<double>(o.OldSize) * 100.0;
            const char* presence = o.OldFiles == 0 ? "(new)" : o.NewFiles == 0 ? "(gone)" : nullptr;
            lines.push_back({Section::Owner, presence, o.OldFiles != 0, o.NewFiles != 0, o.OldSize, o.NewSize, o.Change,
                             percent,
                             SignedChange(o.OldFiles, o.NewFiles), &o.Owner});
        }
    }
    return lines;
}

GrowthWriter::GrowthWriter(ReportContext& context, const GrowthScan& scan)
    : ReportWriter(context, context.Options.Growth, scan, 0),
      growth_(scan),
      options_(context.Options.Growth),
      lines_(GrowthLines(scan.Result(), context.Options.Growth.OwnerTotals)) {
    count_ = static_cast<int64_t>(lines_.size());
    sequenceWidth_ = SequenceWidthFor(count_);
}

std::string GrowthWriter::SignedCount(int64_t value) const {
    return value > 0 ? "+" + FormatCount(style_, value) : FormatCount(style_, value);
}

std::string GrowthWriter::PercentCell(const Line& line) const {
    if (line.Presence) return line.Presence;
    if (!line.ChangePercent) return {};
    const double percent = *line.ChangePercent;
    const std::string magnitude = FormatDecimalPercent(style_, percent < 0 ? -percent : percent);
    // The sign goes just before the digits, inside the cell's padding.
    const size_t digits = magnitude.find_first_not_of(' ');
    std::string cell = magnitude;
    const char sign = percent < 0 ? '-' : percent > 0 ? '+' : ' ';
    if (digits == std::string::npos || digits == 0)
        cell.insert(cell.begin(), sign);
    else
        cell[digits - 1] = sign;
    return cell;
}

void GrowthWriter::ApplyMinimumWidths() {
    for (const Line& line : lines_) {
        sizeWidth_ = std::max({sizeWidth_, FormatUnsignedCount(style_, line.OldSize).size(),
                               FormatUnsignedCount(style_, line.NewSize).size()});
        changeWidth_ = std::max(changeWidth_, SignedCount(line.Change).size());
        if (line.FilesChange) filesWidth_ = std::max(filesWidth_, SignedCount(*line.FilesChange).size());
    }
    stats_.ComputerNameWidth = std::max<size_t>(stats_.ComputerNameWidth, 8);
}

void GrowthWriter::DescribeColumns(ReportColumns& columns) {
    const ScanStatistics& stats = stats_;
    const std::vector<Line>& lines = lines_;
    columns.Add(options_.OutputSequenceNo, SequenceColumn(style_, sequenceWidth_, 0));
    columns.Add(!options_.Notes.empty(), NotesColumn(options_.Notes, 1));
    columns.Add(options_.OutputComputerName, ComputerColumn(stats.VolumeComputerName, stats.ComputerNameWidth, 2));
    columns.Add(true, {{}, {}, false, 3, "Item", {},
                       [&lines](CellLine& line, int64_t i) { line.Add(NamesOf(lines[i].Kind).Cell); }});
    auto size = [this, &lines](const char* title, const char* tabTitle, int tabPlace, bool old) {
        const size_t width = sizeWidth_;
        auto cell = [this, &lines, old](int64_t i) -> std::string {
            const Line& l = lines[i];
            if (!(old ? l.HasOld : l.HasNew)) return {};
            return FormatUnsignedCount(style_, old ? l.OldSize : l.NewSize);
        };
        return ReportColumns::Column{RightJustify(title, width), Dashes(width), false, tabPlace, tabTitle,
                                     [cell, width](CellLine& line, int64_t i) { line.Add(RightJustify(cell(i), width)); },
                                     [cell](CellLine& line, int64_t i) { line.Add(cell(i)); }};
    };
    columns.Add(true, size("OLD SIZE", "Old Size", 4, true));
    columns.Add(true, size("NEW SIZE", "New Size", 5, false));
    const size_t changeWidth = changeWidth_;
    columns.Add(true, {RightJustify("CHANGE", changeWidth), Dashes(changeWidth), false, 6, "Change",
                       [this, &lines, changeWidth](CellLine& line, int64_t i) {
                           line.Add(RightJustify(SignedCount(lines[i].Change), changeWidth));
                       },
                       [this, &lines](CellLine& line, int64_t i) { line.Add(SignedCount(lines[i].Change)); }});
    columns.Add(true, {"CHANGE %", Dashes(8), false, 7, "Change %",
                       [this, &lines](CellLine& line, int64_t i) { line.Add(RightJustify(PercentCell(lines[i]), 8)); },
                       [this, &lines](CellLine& line, int64_t i) { line.Add(PercentCell(lines[i])); }});
    const size_t filesWidth = filesWidth_;
    auto files = [this, &lines](int64_t i) {
        return lines[i].FilesChange ? SignedCount(*lines[i].FilesChange) : std::string();
    };
    columns.Add(true, {RightJustify("FILES CHANGE", filesWidth), Dashes(filesWidth), false, 8, "Files Change",
                       [files, filesWidth](CellLine& line, int64_t i) { line.Add(RightJustify(files(i), filesWidth)); },
                       [files](CellLine& line, int64_t i) { line.Add(files(i)); }});
    columns.Add(true, {"PATH", Dashes(20), false, 9, "Path",
                       [&lines](CellLine& line, int64_t i) {
                           const Line& l = lines[i];
                           line.Add(l.Kind != Section::Owner && l.Text->empty() ? "." : EscapeControls(*l.Text));
                       },
                       [&lines](CellLine& line, int64_t i) { line.Add(TabTextCell(*lines[i].Text)); }});
}

void GrowthWriter::WriteOwnHeaderLines(ReportOutput& out) {
    if (const std::optional<ScanSummary>& earlier = growth_.Earlier())
        out.WriteLine("Compared with.... Scan of " + FormatReportDate(earlier->Time) + " on " +
                      EscapeControls(earlier->Host));
    else
        out.WriteLine("Compared with.... (no earlier scan)");
    std::string shown = "Directories...... ";
    if (options_.MinChangeBytes == 0 && options_.MinChangePercent <= 0) {
        shown += "Every one that changed";
    } else {
        shown += "Changed by at least ";
        if (options_.MinChangeBytes > 0)
            shown += options_.MinChange.empty() ? FormatUnsignedCount(style_, options_.MinChangeBytes) + " bytes"
                                                : options_.MinChange;
        if (options_.MinChangeBytes > 0 && options_.MinChangePercent > 0) shown += " or ";
        if (options_.MinChangePercent > 0) shown += std::to_string(options_.MinChangePercent) + "%";
    }
    out.WriteLine(shown);
    out.WriteLine(std::string("Large files...... ") + (options_.ShowLargeFiles ? "Shown" : "Not shown"));
    const char* sort = options_.SortBy == GrowthSortKey::Path   ? "Path in ascending order"
                       : options_.SortBy == GrowthSortKey::Size ? "New size in descending order"
                                                                : "Change in descending order";
    out.WriteLine(std::string("Sorted by........ ") + sort);
    if (!growth_.GetHistoryProblem().empty())
        out.WriteLine("History.......... " + EscapeControls(growth_.GetHistoryProblem()));
    out.WriteLine("");
}

// Regular reports head each part of the report with its name.
void GrowthWriter::WriteItem(ReportOutput& out, int64_t i) {
    if (Regular() && (i == 0 || lines_[i].Kind != lines_[i - 1].Kind)) {
        out.WriteLine("");
        out.WriteLine(NamesOf(lines_[i].Kind).Heading);
    }
    ReportWriter::WriteItem(out, i);
}

void GrowthWriter::WriteTotals(ReportOutput& out) {
    const GrowthTotals& t = growth_.Result().Totals;
    WriteTotalLine(out, FormatUnsignedCount(style_, t.OldSize), " TOTAL SIZE THEN");
    WriteTotalLine(out, FormatUnsignedCount(style_, t.NewSize), " TOTAL SIZE NOW");
    WriteTotalLine(out, SignedCount(t.Change), " TOTAL CHANGE");
    WriteTotalLine(out, SignedCount(t.FilesChange), " FILES CHANGE");
}

void GrowthWriter::WriteNoItemsBanner(ReportOutput& out) {
    out.WriteLine("");
    if (!growth_.Result().HasEarlier) {
        out.WriteLine(context_.Options.General.RecordHistory
                          ? "No earlier scan of this base directory is in the history; this scan was recorded."
                          : "No earlier scan of this base directory is in the history.");
        return;
    }
    const std::string banner = "* Found no changes that met your selection criteria *";
    out.WriteLine(std::string(banner.size(), '*'));
    out.WriteLine(banner);
    out.WriteLine(std::string(banner.size(), '*'));
}

}  // namespace quillory
