/*
 * Writes the fleet form of the Growth report from a FleetScan built from the history of scans.
 * FleetLines flattens the entries into lines: a NoScan line for an entry with no last scan,
 * otherwise a Base line followed by a Directory line for each of its top directories. Each line
 * points back into the entries, so the entries must outlive the lines. WriteFleetSummary writes
 * the lines either as a Regular report (header, aligned table, totals) or as Tab-Delimited rows.
 * FleetRecords gives the same lines and totals as structured records through callbacks. CellsOf
 * turns a line into its texts for both text forms.
 */
#include "report/fleet_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include "core/report_kinds.h"
#include "report/growth_writer.h"
#include "report/report_output.h"
#include "report/text_format.h"
#include "report/typed_values.h"

namespace quillory {

namespace {

using Item = FleetLine::Item;

constexpr const char* kNoEarlier = "(no earlier)";
constexpr const char* kNoScan = "(no scan recorded)";

std::string TimeCell(const TextStyle& style, const std::optional<ScanSummary>& scan) {
    // An entry without this scan gets an empty cell. Scan times are held in seconds and converted
    // to file time for formatting.
    return scan ? FormatFileTime(style, FileTimeFromSeconds(scan->Time)) : std::string();
}

std::string SignedCount(const TextStyle& style, int64_t value) {
    // Only positive values get a "+"; zero and negative values are formatted as they are.
    return value > 0 ? "+" + FormatCount(style, value) : FormatCount(style, value);
}

// On overflow, the sum is clamped toward the sign of b, so INT64_MAX - 1 plus 5 gives INT64_MAX.
// This uses the GCC/Clang overflow builtin.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}

std::string TrimSpaces(const std::string& text) {
    // An empty or all-blank text gives "". Otherwise blanks are cut from both ends, so "  ab "
    // gives "ab".
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cells of a line as the Regular form shows them, escaped; the Tab-Delimited form
// takes them unpadded, with its own escaping of texts.
struct Cells {
    std::string Host, Last, Before, Size, Change, Percent;
};

Cells CellsOf(const TextStyle& style, const FleetLine& line) {
    Cells cells;
    const FleetEntry& entry = *line.Entry;
    // A NoScan line has all cells empty.
    if (line.Kind == Item::NoScan) return cells;
    if (line.Kind == Item::Directory) {
        const DirectoryChange& d = *line.Directory;
        cells.Size = FormatUnsignedCount(style, d.NewSize);
        cells.Change = SignedCount(style, d.Change);
        // A directory that newly appeared shows "(new)". One with no computed percent shows an
        // empty cell.
        cells.Percent = d.Presence == GrowthPresence::Appeared ? "(new)"
                        : d.ChangePercent                       ? SignedPercentCell(style, *d.ChangePercent)
                                                                : std::string();
        return cells;
    }
    cells.Last = TimeCell(style, entry.Last);
    cells.Before = TimeCell(style, entry.Before);
    // Base lines rely on entry.Last being set, which FleetLines guarantees by giving entries
    // without it a NoScan line instead.
    cells.Size = FormatUnsignedCount(style, entry.Last->Size);
    if (!entry.Totals) {
        // Without totals there is no earlier scan to compare with, so the change cell stays empty
        // and the percent cell says so.
        cells.Percent = kNoEarlier;
        return cells;
    }
    cells.Change = SignedCount(style, entry.Totals->Change);
    if (entry.ChangePercent) cells.Percent = SignedPercentCell(style, *entry.ChangePercent);
    return cells;
}

std::string HostsText(const FleetScan& scan) {
    // No host filter gives "Every host". One host gives "Host a", and two give "Hosts a, b".
    if (scan.Hosts().empty()) return "Every host";
    std::string text = scan.Hosts().size() == 1 ? "Host " : "Hosts ";
    for (size_t i = 0; i < scan.Hosts().size(); ++i) text += (i ? ", " : "") + scan.Hosts()[i];
    return text;
}

void WriteHeader(ReportOutput& out, ReportContext& context, const FleetScan& scan, const TextStyle& style, int64_t now) {
    const RunState& run = context.Run;
    const GrowthOptions& o = context.Options.Growth;
    out.WriteLine(KindRow(ReportKind::Growth).Title);
    out.WriteLine(FormatReportDate(now));
    out.WriteLine("Computer (OS).... " + run.ComputerName + " (" + run.OsName + " " + run.OsProduct + " " +
                  run.OsVersion + ")");
    out.WriteLine("");
    out.WriteLine("Fleet summary.... " + EscapeControls(HostsText(scan)));
    out.WriteLine("Base directory... " + (o.BaseDirectory.empty() ? std::string("Every base")
                                                                   : AbbreviatePath(style, EscapeControls(o.BaseDirectory), true)));
    if (!scan.HistoryName().empty()) out.WriteLine("History.......... " + EscapeControls(scan.HistoryName()));
    out.WriteLine("Directory walk... None: read from the history of scans");
    out.WriteLine("Compared with.... The scan before the latest one of each host and base");
    out.WriteLine("Top directories.. Up to " + std::to_string(kFleetTopDirectories) + " per base that grew most (" +
                  (o.Figure == GrowthFigure::Subtree ? "whole subtree" : "files directly in each") + ")");
    // This line appears when either threshold is set. The byte threshold is shown as typed when
    // that text exists, otherwise as formatted bytes. When both thresholds are set, " or " joins
    // them.
    if (o.MinChangeBytes > 0 || o.MinChangeHundredths > 0) {
        std::string shown = "Directories...... Changed by at least ";
        if (o.MinChangeBytes > 0)
            shown += o.MinChange.empty() ? FormatUnsignedCount(style, o.MinChangeBytes) + " bytes" : o.MinChange;
        if (o.MinChangeBytes > 0 && o.MinChangeHundredths > 0) shown += " or ";
        if (o.MinChangeHundredths > 0) shown += PercentText(o.MinChangeHundredths) + "%";
        out.WriteLine(shown);
    }
    if (!o.Notes.empty()) out.WriteLine("Notes............ " + EscapeControls(o.Notes));
    if (!scan.GetHistoryProblem().empty())
        out.WriteLine("History.......... Could not be used: " + EscapeControls(scan.GetHistoryProblem()));
    out.WriteLine("");
}

// The seventh title, PATH, is written unpadded after the six measured columns.
constexpr std::array<const char*, 7> kRegularTitles = {"HOST", "LAST SCAN", "PREVIOUS SCAN", "SIZE NOW",
                                                      "CHANGE", "CHANGE %", "PATH"};
constexpr std::array<bool, 6> kRightAligned = {false, false, false, true, true, true};

std::array<std::string, 6> RegularCells(const TextStyle& style, const FleetLine& line) {
    Cells c = CellsOf(style, line);
    // Directory lines leave the host cell blank, so they read as belonging to the base row above
    // them.
    return {line.Kind == Item::Directory ? std::string() : EscapeControls(line.Entry->Host), c.Last, c.Before, c.Size,
            c.Change, c.Percent};
}

std::string RegularPath(const FleetLine& line) {
    // NoScan lines put their notice in the path column. Directory paths are indented two blanks
    // under their base.
    if (line.Kind == Item::NoScan) return kNoScan;
    return (line.Kind == Item::Directory ? "  " : "") + EscapeControls(FleetPath(line));
}

void WriteRegular(ReportOutput& out, const TextStyle& style, const FleetScan& scan, const std::vector<FleetLine>& lines) {
    // This first pass sets each width to the larger of the title and the widest cell on any line.
    // For example, a HOST column holding "alpha" is 5 cells wide.
    std::array<size_t, 6> widths{};
    for (size_t i = 0; i < widths.size(); ++i) widths[i] = TextCells(kRegularTitles[i]);
    for (const FleetLine& line : lines) {
        const auto cells = RegularCells(style, line);
        for (size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], TextCells(cells[i]));
    }
    // Each cell is padded to its width and followed by two blanks, and the path is appended
    // unpadded.
    auto row = [&](const std::array<std::string, 6>& cells, const std::string& path) {
        std::string text;
        for (size_t i = 0; i < cells.size(); ++i)
            text += (kRightAligned[i] ? RightJustify(cells[i], widths[i]) : LeftJustify(cells[i], widths[i])) + "  ";
        return text + path;
    };
    std::array<std::string, 6> titles, dashes;
    for (size_t i = 0; i < titles.size(); ++i) {
        titles[i] = kRegularTitles[i];
        dashes[i] = std::string(widths[i], '-');
    }
    // The same underline is written above and below the rows, with 20 dashes standing for the path
    // column.
    const std::string underline = row(dashes, std::string(20, '-'));
    out.WriteLine(row(titles, kRegularTitles[6]));
    out.WriteLine(underline);
    for (const FleetLine& line : lines) out.WriteLine(row(RegularCells(style, line), RegularPath(line)));
    out.WriteLine(underline);
    out.WriteLine("");

    // Totals come from the entries, not the lines. The set counts a host with several bases once,
    // and missing counts entries with no last scan.
    std::set<std::string> hosts;
    uint64_t bases = 0, size = 0, missing = 0;
    int64_t change = 0;
    for (const FleetEntry& entry : scan.Entries()) {
        if (!entry.Last) {
            ++missing;
            continue;
        }
        hosts.insert(entry.Host);
        ++bases;
        size += entry.Last->Size;
        if (entry.Totals) change = SaturatingAdd(change, entry.Totals->Change);
    }
    auto total = [&out](const std::string& number, const char* label) {
        out.WriteLine(RightJustify(number, kTotalsWidth) + label);
    };
    // The singular label is used only when the count is exactly one.
    total(FormatUnsignedCount(style, hosts.size()), hosts.size() == 1 ? " HOST" : " HOSTS");
    if (missing > 0) total(FormatUnsignedCount(style, missing), " HOSTS WITHOUT A SCAN");
    total(FormatUnsignedCount(style, bases), bases == 1 ? " BASE" : " BASES");
    total(FormatUnsignedCount(style, size), " TOTAL SIZE NOW");
    total(SignedCount(style, change), " TOTAL CHANGE");
}

const char* TabItem(Item item) {
    switch (item) {
    case Item::Base: return "Base";
    case Item::Directory: return "Directory";
    case Item::NoScan: break;
    }
    return "No scan";
}

void WriteTabDelimited(ReportOutput& out, RunState& run, const TextStyle& style, const std::vector<FleetLine>& lines) {
    // The title row is written only while the run still has it pending. Later writes in the same
    // run add rows only.
    if (run.TabHeaderPending) {
        out.WriteLine("Host\tItem\tLast Scan\tPrevious Scan\tSize\tChange\tChange %\tPath");
        run.TabHeaderPending = false;
    }
    for (const FleetLine& line : lines) {
        const Cells c = CellsOf(style, line);
        // Unlike the Regular form, every row carries its host, including Directory rows. Percent
        // cells are trimmed of blanks, and NoScan rows leave the path empty.
        out.WriteLine(TabTextCell(line.Entry->Host) + '\t' + TabItem(line.Kind) + '\t' + c.Last + '\t' + c.Before + '\t' +
                      c.Size + '\t' + c.Change + '\t' + TrimSpaces(c.Percent) + '\t' +
                      (line.Kind == Item::NoScan ? std::string() : TabTextCell(FleetPath(line))));
    }
}

}  // namespace

// Lines follow the order of the entries, each Base line directly followed by its top directories.
std::vector<FleetLine> FleetLines(const std::vector<FleetEntry>& entries) {
    std::vector<FleetLine> lines;
    for (const FleetEntry& entry : entries) {
        if (!entry.Last) {
            lines.push_back({Item::NoScan, &entry, nullptr});
            continue;
        }
        lines.push_back({Item::Base, &entry, nullptr});
        for (const DirectoryChange& d : entry.TopDirectories) lines.push_back({Item::Directory, &entry, &d});
    }
    return lines;
}

// An entry without a last scan has no path. A directory's path joins the base and its relative
// path with exactly one slash: "/srv" and "data" give "/srv/data", and "/" and "data" give
// "/data".
std::string FleetPath(const FleetLine& line) {
    if (!line.Entry->Last) return {};
    const std::string& base = line.Entry->Last->Base;
    if (line.Kind != Item::Directory) return base;
    return (base.empty() || base.back() != '/' ? base + "/" : base) + line.Directory->Path;
}

ReportRecords FleetRecords(ReportContext&, const FleetScan& scan) {
    // Shared with the records' functions, which outlive this call.
    auto lines = std::make_shared<std::vector<FleetLine>>(FleetLines(scan.Entries()));
    ReportRecords records;
    // Count matches the number of lines, so Item is called with indices 0 to Count - 1.
    records.Count = static_cast<int64_t>(lines->size());
    records.Name = "Fleet summary";
    // Describe and Totals capture the scan by reference, so it must outlive the returned records.
    records.Describe = [&scan](Record& r) {
        r.Text("hosts", HostsText(scan));
        if (!scan.HistoryName().empty()) r.Text("history", scan.HistoryName());
        r.Count("top_directories", kFleetTopDirectories);
    };
    records.Item = [lines](int64_t i, Record& r) {
        const FleetLine& line = (*lines)[static_cast<size_t>(i)];
        const FleetEntry& entry = *line.Entry;
        // Each record's type tells apart base lines, grown directories and entries without a scan.
        r.Text("type", line.Kind == Item::Base ? "base" : line.Kind == Item::Directory ? "grown_directory" : "no_scan");
        r.Text("host", entry.Host);
        if (line.Kind == Item::NoScan) return;
        r.Text("path", FleetPath(line));
        if (line.Kind == Item::Directory) {
            const DirectoryChange& d = *line.Directory;
            r.Count("size", d.NewSize);
            r.Signed("change", d.Change);
            if (d.ChangePercent) r.Real("change_percent", *d.ChangePercent);
            if (d.Presence == GrowthPresence::Appeared) r.Text("presence", "new");
            return;
        }
        r.Time("last_scan", FileTimeFromSeconds(entry.Last->Time));
        if (entry.Before) r.Time("previous_scan", FileTimeFromSeconds(entry.Before->Time));
        r.Count("size", entry.Last->Size);
        if (entry.Totals) r.Signed("change", entry.Totals->Change);
        if (entry.ChangePercent) r.Real("change_percent", *entry.ChangePercent);
    };
    // The totals match the Regular form's totals, except that there is no count of entries without
    // a scan.
    records.Totals = [&scan](Record& r) {
        std::set<std::string> hosts;
        uint64_t bases = 0, size = 0;
        int64_t change = 0;
        for (const FleetEntry& entry : scan.Entries()) {
            if (!entry.Last) continue;
            hosts.insert(entry.Host);
            ++bases;
            size += entry.Last->Size;
            if (entry.Totals) change = SaturatingAdd(change, entry.Totals->Change);
        }
        r.Count("hosts", hosts.size());
        r.Count("bases", bases);
        r.Count("size", size);
        r.Signed("change", change);
    };
    return records;
}

WriteOutcome WriteFleetSummary(ReportContext& context, const FleetScan& scan) {
    const TextStyle style = TextStyleOf(context.Options, context.Run);
    const std::vector<FleetLine> lines = FleetLines(scan.Entries());
    std::optional<ReportOutput> output;
    // Output goes to the work descriptor when one is open, otherwise to the work file.
    if (context.Run.ReportWorkFd >= 0)
        output.emplace(context.Run.ReportWorkFd);
    else
        output.emplace(context.Run.ReportWorkFile);
    ReportOutput& out = *output;
    // The Tab-Delimited form writes no header lines at all.
    if (context.Options.Growth.ReportFormat == ReportFormat::TabDelimited) {
        WriteTabDelimited(out, context.Run, style, lines);
    } else {
        WriteHeader(out, context, scan, style, context.Control.Now());
        // A history problem takes precedence over any lines. No lines at all gets its own message
        // instead of an empty table.
        if (!scan.GetHistoryProblem().empty())
            out.WriteLine("The history of scans could not be used: nothing was summarized.");
        else if (lines.empty())
            out.WriteLine("No scan of these hosts and bases is in the history.");
        else
            WriteRegular(out, style, scan, lines);
    }
    // A failure to close the output is reported as Failed, carrying the error code.
    if (std::error_code error = out.Close()) return {WriteStatus::Failed, error};
    return {WriteStatus::Written, {}};
}

}  // namespace quillory
