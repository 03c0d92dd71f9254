/*
 * Renders report columns in two forms from one list. Add files each shown column into the Regular
 * list in the order added and into the Tab list sorted by place. The title and line methods walk
 * those lists and call each column's cell function with the item's index, while CellLine joins the
 * cells with two spaces or a tab. The free functions build the columns the writers share, each
 * with its Regular title, underline and both cell functions.
 */
#include "report/report_columns.h"

#include <algorithm>

#include "report/text_format.h"

namespace quillory {

void ReportColumns::Add(bool shown, Column column) {
    if (!shown || !column.Shown) return;
    if (column.TabPlace >= 0) {
        // upper_bound puts a column after those with the same place, so equal places keep the
        // order they were added in.
        auto at = std::upper_bound(tab_.begin(), tab_.end(), column.TabPlace,
                                   [](int place, const Column& c) { return place < c.TabPlace; });
        tab_.insert(at, column);
    }
    // The column is copied into tab_ before this move, since moving first would leave tab_ with an
    // emptied column. A column with neither title nor place is dropped.
    if (!column.Title.empty()) regular_.push_back(std::move(column));
}

std::string ReportColumns::RegularTitles(std::string& underline) const {
    CellLine titles("  "), dashes("  ");
    for (const Column& c : regular_) {
        // A glued column's title and underline join the previous ones with no two-space gap.
        if (c.Glued) {
            titles.Append(c.Title);
            dashes.Append(c.Underline);
        } else {
            titles.Add(c.Title);
            dashes.Add(c.Underline);
        }
    }
    underline = dashes.Text();
    return titles.Text();
}

std::string ReportColumns::TabTitles() const {
    CellLine titles("\t");
    for (const Column& c : tab_) titles.Add(c.TabTitle);
    return titles.Text();
}

// The line lives in a member, so the returned text holds only until the next call of this method.
const std::string& ReportColumns::RegularLine(int64_t index) {
    regularLine_.Clear();
    for (const Column& c : regular_) c.RegularCell(regularLine_, index);
    return regularLine_.Text();
}

const std::string& ReportColumns::TabLine(int64_t index) {
    tabLine_.Clear();
    for (const Column& c : tab_) c.TabCell(tabLine_, index);
    return tabLine_.Text();
}

void ReportColumns::WriteLine(ReportOutput& out, int64_t index, bool regular) const {
    // Cells are appended straight into the output's open line, so the member CellLines are left
    // untouched.
    CellLine line(regular ? "  " : "\t", out.OpenLine());
    if (regular) {
        for (const Column& c : regular_) c.RegularCell(line, index);
    } else {
        for (const Column& c : tab_) c.TabCell(line, index);
    }
    out.CloseLine();
}

size_t AtLeastTitle(size_t width, const ColumnHeading& heading) { return std::max(width, TextCells(heading.Title)); }

// Capped at 200 dashes, however wide the column.
std::string Dashes(size_t width) { return std::string(std::min<size_t>(width, 200), '-'); }

ReportColumns::Column SequenceColumn(const TextStyle& style, int width, const ColumnHeading& heading) {
    return {SequenceTitle(width), SequenceUnderline(width), false, heading.TabPlace, heading.TabTitle,
            [s = &style, width](CellLine& line, int64_t i) {
                // Indexes start at 0 and are shown from 1; a negative width counts as 0.
                AppendCount(line.Next(), *s, i + 1, static_cast<size_t>(std::max(width, 0)));
            },
            [s = &style](CellLine& line, int64_t i) { AppendCount(line.Next(), *s, i + 1); }, heading.Shown};
}

ReportColumns::Column NotesColumn(const std::string& notes, int tabPlace) {
    // No Regular title, so this column appears in the Tab form only; the notes are escaped once
    // and the same cell goes on every line.
    return {{}, {}, false, tabPlace, "Notes", {}, [cell = TabTextCell(notes)](CellLine& line, int64_t) { line.Add(cell); }};
}

ReportColumns::Column ComputerColumn(const std::string& computer, size_t width, const ColumnHeading& heading) {
    width = AtLeastTitle(width, heading);
    return {LeftJustify(heading.Title, width), Dashes(width), false, heading.TabPlace, heading.TabTitle,
            [cell = LeftJustify(computer, width)](CellLine& line, int64_t) { line.Add(cell); },
            [cell = TabTextCell(computer)](CellLine& line, int64_t) { line.Add(cell); }, heading.Shown};
}

ReportColumns::Column CompressionRatioColumn(const ColumnHeading& heading, std::function<double(int64_t)> ratio) {
    const std::string title = heading.Title;
    return {title, Dashes(title.size()), false, heading.TabPlace, heading.TabTitle,
            [ratio](CellLine& line, int64_t i) {
                std::string& text = line.Next();
                text += ' ';
                text += FormatWholePercent(ratio(i));
                text += ' ';
            },
            [ratio](CellLine& line, int64_t i) { line.Add(FormatWholePercent(ratio(i))); }, heading.Shown};
}

ReportColumns::Column OwnerColumn(const ColumnHeading& heading, size_t width,
                                  std::function<const std::string&(int64_t)> owner) {
    width = AtLeastTitle(width, heading);
    return {LeftJustify(heading.Title, width), Dashes(width), false, heading.TabPlace, heading.TabTitle,
            [owner, width](CellLine& line, int64_t i) {
                std::string& text = line.Next();
                const size_t at = text.size();
                AppendEscaped(text, owner(i));
                const size_t cells = TextCells(std::string_view(text).substr(at));
                // Padding counts display cells of the escaped text, not bytes; an owner wider than
                // the column is written in full, unpadded.
                if (cells < width) AppendBlanks(text, width - cells);
            },
            [owner](CellLine& line, int64_t i) { AppendTabTextCell(line.Next(), owner(i)); }, heading.Shown};
}

}  // namespace quillory
