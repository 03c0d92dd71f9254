/*
 * Turns a GrowthResult into the rows of the Growth report and writes them through the ReportWriter
 * base. GrowthLines flattens directories, the kinds of large files, owners and, in the
 * Tab-Delimited form, a totals row into Line records kept together by section. The constructor
 * builds those lines once and sets the item count from them. ApplyMinimumWidths widens the columns
 * to fit the lines, and DescribeColumns then copies those widths into its cell formatters. The
 * Regular form adds a section heading whenever the Kind changes, while the header, totals and
 * no-items banner read the scan itself rather than the lines.
 */
#include "report/growth_writer.h"

#include <algorithm>

#include "report/text_format.h"
#include "report/typed_values.h"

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
    {"Owners", "Owner"},  {"Totals", "Total"}, {"Large files that shrank", "Shrunk large file"},
};

// Indexes kSections by the enumerator's value, so the table must keep the enumeration's order and
// count, with ShrunkLargeFile last in both.
const SectionNames& NamesOf(Section section) { return kSections[static_cast<size_t>(section)]; }

// Gives the text shown in the percent column in place of a number; Both, a directory present in
// both scans, gets null so that its percent shows.
const char* PresenceOf(GrowthPresence presence) {
    switch (presence) {
    case GrowthPresence::Appeared: return "(new)";
    case GrowthPresence::Vanished: return "(gone)";
    case GrowthPresence::UnreadableThen: return "unreadable then";
    case GrowthPresence::UnreadableNow: return "unreadable now";
    case GrowthPresence::Both: break;
    }
    return nullptr;
}

// Gives the Total line a Text to point at, so PathCell can dereference the Text of every line.
const std::string kNoText;

}  // namespace

// Each Line's Text points into r's own strings or into kNoText, so r must outlive the returned
// vector.
std::vector<GrowthWriter::Line> GrowthLines(const GrowthResult& r, uint64_t threshold, bool owners, bool regular) {
    std::vector<GrowthWriter::Line> lines;
    // The first scan of a base has nothing to compare: the report says so in one line.
    if (!r.HasEarlier) return lines;
    for (const DirectoryChange& d : r.Directories) {
        // What a scan could not read has no size there and no change.
        const bool unknown = d.Presence == GrowthPresence::UnreadableThen || d.Presence == GrowthPresence::UnreadableNow;
        // Appeared and UnreadableThen have no old size, and Vanished and UnreadableNow have no new
        // one. A directory that appeared, for example, gets a blank OLD SIZE and "(new)" in place
        // of its percent.
        const bool hasOld = d.Presence != GrowthPresence::Appeared && d.Presence != GrowthPresence::UnreadableThen;
        const bool hasNew = d.Presence != GrowthPresence::Vanished && d.Presence != GrowthPresence::UnreadableNow;
        // An unreadable directory gets no files change and HasChange false, which blanks its
        // CHANGE and FILES CHANGE cells.
        lines.push_back({Section::Directory, PresenceOf(d.Presence), hasOld, hasNew, d.OldSize, d.NewSize, d.Change,
                         d.ChangePercent, unknown ? std::nullopt : std::optional<int64_t>(d.FilesChange), &d.Path,
                         !unknown});
    }
    auto files = [&lines](Section section, const std::vector<LargeFileChange>& changes, const char* presence) {
        for (const LargeFileChange& f : changes) {
            std::optional<double> percent;
            // A percent needs both sizes, so a new file with an old size of 0 has none. A file
            // that grew from 200 to 300 bytes gets 100 / 200 * 100 = 50.
            if (f.OldSize > 0 && f.NewSize > 0)
                percent = static_cast<double>(f.Change) / static_cast<double>(f.OldSize) * 100.0;
            // Only new files lack an old size, and only vanished ones lack a new size.
            lines.push_back({section, presence, section != Section::NewLargeFile, section != Section::VanishedLargeFile,
                             f.OldSize, f.NewSize, f.Change, percent, std::nullopt, &f.Path, true});
        }
    };
    files(Section::NewLargeFile, r.NewLargeFiles, "(new)");
    files(Section::VanishedLargeFile, r.VanishedLargeFiles, "(gone)");
    // Grown files carry no presence text, so their percent shows.
    files(Section::GrownLargeFile, r.GrownLargeFiles, nullptr);
    for (const LargeFileChange& f : r.ShrunkLargeFiles) {
        // One that is no longer large is not gone: it says so, with its size now.
        const bool below = f.NewSize < threshold;
        std::optional<double> percent;
        if (f.OldSize > 0) percent = static_cast<double>(f.Change) / static_cast<double>(f.OldSize) * 100.0;
        lines.push_back({Section::ShrunkLargeFile, below ? "shrank below" : nullptr, true, true, f.OldSize, f.NewSize,
                         f.Change, percent, std::nullopt, &f.Path, true});
    }
    if (owners) {
        for (const OwnerChange& o : r.Owners) {
            std::optional<double> percent;
            if (o.OldSize > 0) percent = static_cast<double>(o.Change) / static_cast<double>(o.OldSize) * 100.0;
            // An owner with no files then is new, and one with no files now is gone; these texts
            // replace the owner's percent.
            const char* presence = o.OldFiles == 0 ? "(new)" : o.NewFiles == 0 ? "(gone)" : nullptr;
            lines.push_back({Section::Owner, presence, o.OldFiles != 0, o.NewFiles != 0, o.OldSize, o.NewSize, o.Change,
                             percent,
                             SignedChange(o.OldFiles, o.NewFiles), &o.Owner, true});
        }
    }
    // A spreadsheet gets the totals as a line of their own, changes or none.
    if (!regular) {
        const GrowthTotals& t = r.Totals;
        std::optional<double> percent;
        // With no old size the percent stays empty rather than dividing by zero.
        if (t.OldSize > 0) percent = static_cast<double>(t.Change) / static_cast<double>(t.OldSize) * 100.0;
        lines.push_back({Section::Total, nullptr, true, true, t.OldSize, t.NewSize, t.Change, percent, t.FilesChange,
                         &kNoText, true});
    }
    return lines;
}

namespace {

// Below the base, as the detailed Directory Size report writes it: the base is "/".
std::string PathCell(const GrowthWriter::Line& line) {
    // Owner and Total texts are taken as they are, while a path such as "logs/app" becomes
    // "/logs/app".
    return line.Kind == Section::Owner || line.Kind == Section::Total ? *line.Text : "/" + *line.Text;
}

}  // namespace

// Members are initialised in declaration order, so lines_ is built after growth_ and options_, and
// only once the base exists.
GrowthWriter::GrowthWriter(ReportContext& context, const GrowthScan& scan)
    : ReportWriter(context, context.Options.Growth, scan, 0),
      growth_(scan),
      options_(context.Options.Growth),
      lines_(GrowthLines(scan.Result(), scan.Current().Threshold, context.Options.Growth.OwnerTotals,
                         context.Options.Growth.ReportFormat == ReportFormat::Regular)) {
    // The item count and the sequence column's width both follow the number of lines, including
    // the totals line when there is one.
    count_ = static_cast<int64_t>(lines_.size());
    sequenceWidth_ = SequenceWidthFor(count_);
}

std::string GrowthWriter::SignedCount(int64_t value) const {
    // Only positive values get a "+" added; zero and negative values go to FormatCount as they
    // are.
    return value > 0 ? "+" + FormatCount(style_, value) : FormatCount(style_, value);
}

std::string GrowthWriter::PercentCell(const Line& line) const {
    // Presence text such as "(new)" or "shrank below" takes the place of the figure, and a line
    // with neither shows an empty cell.
    if (line.Presence) return line.Presence;
    if (!line.ChangePercent) return {};
    return SignedPercentCell(style_, *line.ChangePercent);
}

std::string SignedPercentCell(const TextStyle& style, double percent) {
    const std::string magnitude = FormatDecimalPercent(style, percent < 0 ? -percent : percent);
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
        // Widths only grow from the defaults set in the class. Every line is measured, including
        // those whose cell will be blank.
        sizeWidth_ = std::max({sizeWidth_, FormatUnsignedCount(style_, line.OldSize).size(),
                               FormatUnsignedCount(style_, line.NewSize).size()});
        changeWidth_ = std::max(changeWidth_, SignedCount(line.Change).size());
        percentWidth_ = std::max(percentWidth_, PercentCell(line).size());
        if (line.FilesChange) filesWidth_ = std::max(filesWidth_, SignedCount(*line.FilesChange).size());
    }
}

void GrowthWriter::DescribeColumns(ReportColumns& columns) {
    const ScanStatistics& stats = stats_;
    const std::vector<Line>& lines = lines_;
    // Sequence number, notes and computer lead as in every report; Growth's own columns follow.
    columns.Add(SequenceColumn(style_, sequenceWidth_, Heading(OutputField::SequenceNo)));
    columns.Add(!options_.Notes.empty(), NotesColumn(options_.Notes, TabPlace(TabColumn::Notes)));
    columns.Add(ComputerColumn(stats.VolumeComputerName, stats.ComputerNameWidth, Heading(OutputField::ComputerName)));
    // The Item cell names each line's section, such as "Grown large file".
    columns.Add(true, {{}, {}, false, 3, "Item", {},
                       [&lines](CellLine& line, int64_t i) { line.Add(NamesOf(lines[i].Kind).Cell); }});
    // Builds the OLD SIZE or NEW SIZE column: the first formatter right-justifies to the width
    // read here, and the second adds the bare cell.
    auto size = [this, &lines](const char* title, const char* tabTitle, int tabPlace, bool old) {
        const size_t width = sizeWidth_;
        auto cell = [this, &lines, old](int64_t i) -> std::string {
            const Line& l = lines[i];
            // A size the line does not have, such as the old size of a new file, is left blank
            // rather than shown as 0.
            if (!(old ? l.HasOld : l.HasNew)) return {};
            return FormatUnsignedCount(style_, old ? l.OldSize : l.NewSize);
        };
        return ReportColumns::Column{RightJustify(title, width), Dashes(width), false, tabPlace, tabTitle,
                                     [cell, width](CellLine& line, int64_t i) { line.Add(RightJustify(cell(i), width)); },
                                     [cell](CellLine& line, int64_t i) { line.Add(cell(i)); }};
    };
    columns.Add(true, size("OLD SIZE", "Old Size", 4, true));
    columns.Add(true, size("NEW SIZE", "New Size", 5, false));
    // The width is copied into a local, so the formatters capture the value that
    // ApplyMinimumWidths fixed.
    const size_t changeWidth = changeWidth_;
    // Blank for an unreadable directory, which has no change to show.
    auto change = [this, &lines](int64_t i) { return lines[i].HasChange ? SignedCount(lines[i].Change) : std::string(); };
    columns.Add(true, {RightJustify("CHANGE", changeWidth), Dashes(changeWidth), false, 6, "Change",
                       [change, changeWidth](CellLine& line, int64_t i) { line.Add(RightJustify(change(i), changeWidth)); },
                       [change](CellLine& line, int64_t i) { line.Add(change(i)); }});
    const size_t percentWidth = percentWidth_;
    columns.Add(true, {RightJustify("CHANGE %", percentWidth), Dashes(percentWidth), false, 7, "Change %",
                       [this, &lines, percentWidth](CellLine& line, int64_t i) {
                           line.Add(RightJustify(PercentCell(lines[i]), percentWidth));
                       },
                       [this, &lines](CellLine& line, int64_t i) { line.Add(PercentCell(lines[i])); }});
    const size_t filesWidth = filesWidth_;
    auto files = [this, &lines](int64_t i) {
        return lines[i].FilesChange ? SignedCount(*lines[i].FilesChange) : std::string();
    };
    columns.Add(true, {RightJustify("FILES CHANGE", filesWidth), Dashes(filesWidth), false, 8, "Files Change",
                       [files, filesWidth](CellLine& line, int64_t i) { line.Add(RightJustify(files(i), filesWidth)); },
                       [files](CellLine& line, int64_t i) { line.Add(files(i)); }});
    // The first formatter escapes control characters in the path, and the second passes the path
    // through TabTextCell.
    columns.Add(true, {"PATH", Dashes(20), false, 9, "Path",
                       [&lines](CellLine& line, int64_t i) {
                           const Line& l = lines[i];
                           line.Add(EscapeControls(PathCell(l)));
                       },
                       [&lines](CellLine& line, int64_t i) { line.Add(TabTextCell(PathCell(lines[i]))); }});
}

void GrowthWriter::WriteOwnHeaderLines(ReportOutput& out) {
    // An unusable history is reported first; otherwise the line gives the earlier scan's date and
    // host, or notes that there was none.
    if (!growth_.HistoryUsable())
        out.WriteLine("Compared with.... (the history could not be used)");
    else if (const std::optional<ScanSummary>& earlier = growth_.Earlier())
        out.WriteLine("Compared with.... Scan of " + FormatReportDate(earlier->Time) + " on " +
                      EscapeControls(earlier->Host));
    else
        out.WriteLine("Compared with.... (no earlier scan)");
    if (!growth_.FileSystemChange().empty())
        out.WriteLine("File system...... Changed: " + EscapeControls(growth_.FileSystemChange()));
    std::string shown = "Directories...... ";
    // With neither a byte limit nor a percent limit every change is listed; otherwise each limit
    // that is set is named, joined by "or" when both are.
    if (options_.MinChangeBytes == 0 && options_.MinChangeHundredths <= 0) {
        shown += "Every one that changed";
    } else {
        shown += "Changed by at least ";
        if (options_.MinChangeBytes > 0)
            shown += options_.MinChange.empty() ? FormatUnsignedCount(style_, options_.MinChangeBytes) + " bytes"
                                                : options_.MinChange;
        if (options_.MinChangeBytes > 0 && options_.MinChangeHundredths > 0) shown += " or ";
        if (options_.MinChangeHundredths > 0) shown += PercentText(options_.MinChangeHundredths) + "%";
    }
    out.WriteLine(shown);
    out.WriteLine(std::string("Sizes............ ") + (options_.Figure == GrowthFigure::Subtree
                                                          ? "Whole subtree of each directory"
                                                          : "Files directly in each directory"));
    out.WriteLine(std::string("Large files...... ") +
                  (options_.ShowLargeFiles
                       ? "Shown (" + FormatUnsignedCount(style_, kDefaultRecordingThreshold) + " bytes or more)"
                       : std::string("Not shown")));
    // Any sort key other than Path or Size is described as change order.
    const char* sort = options_.SortBy == GrowthSortKey::Path   ? "Path in ascending order"
                       : options_.SortBy == GrowthSortKey::Size ? "New size in descending order"
                                                                : "Change in descending order";
    out.WriteLine(std::string("Sorted by........ ") + sort);
    // A history problem takes precedence over a reason the scan was not recorded, so at most one
    // History line is written.
    if (!growth_.GetHistoryProblem().empty())
        out.WriteLine("History.......... Could not be used: " + EscapeControls(growth_.GetHistoryProblem()));
    else if (!growth_.NotRecordedBecause().empty())
        out.WriteLine("History.......... This scan is not recorded: " + EscapeControls(growth_.NotRecordedBecause()));
    out.WriteLine("");
}

// Regular reports head each part of the report with its name.
void GrowthWriter::WriteItem(ReportOutput& out, int64_t i) {
    // A heading goes before the first line and wherever the section changes, which relies on
    // GrowthLines keeping each section's lines together.
    if (Regular() && (i == 0 || lines_[i].Kind != lines_[i - 1].Kind)) {
        out.WriteLine("");
        out.WriteLine(NamesOf(lines_[i].Kind).Heading);
    }
    ReportWriter::WriteItem(out, i);
}

void GrowthWriter::WriteTotals(ReportOutput& out) {
    // Taken from the result's totals rather than from lines_, so the Regular form gets them even
    // though it has no Total line.
    const GrowthTotals& t = growth_.Result().Totals;
    WriteTotalLine(out, FormatUnsignedCount(style_, t.OldSize), " TOTAL SIZE THEN");
    WriteTotalLine(out, FormatUnsignedCount(style_, t.NewSize), " TOTAL SIZE NOW");
    WriteTotalLine(out, SignedCount(t.Change), " TOTAL CHANGE");
    WriteTotalLine(out, SignedCount(t.FilesChange), " FILES CHANGE");
}

void GrowthWriter::WriteNoItemsBanner(ReportOutput& out) {
    out.WriteLine("");
    // Checked in order: no usable history, then no earlier scan, and only then a comparison with
    // nothing to list.
    if (!growth_.HistoryUsable()) {
        out.WriteLine("The history of scans could not be used: nothing was compared, and this scan was not recorded.");
        return;
    }
    if (!growth_.Result().HasEarlier) {
        out.WriteLine(growth_.WillRecord()
                          ? "No earlier scan of this base directory is in the history; this scan was recorded."
                          : "No earlier scan of this base directory is in the history.");
        return;
    }
    const std::string banner = "* Found no changes that met your selection criteria *";
    // The banner is framed above and below by asterisks of its own length.
    out.WriteLine(std::string(banner.size(), '*'));
    out.WriteLine(banner);
    out.WriteLine(std::string(banner.size(), '*'));
    // The totals are news too: nothing past the limits may still be growth.
    out.WriteLine("");
    WriteTotals(out);
}

}  // namespace quillory
