// The columns of a report, each described once: whether it is shown, its title and
// underline in the Regular form, its title in the Tab-Delimited form, its cell in
// each form and its place in each. Title lines, underlines and item lines of both
// forms are all rendered from this one list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_time.h"
#include "core/output_fields.h"
#include "core/report_options.h"
#include "report/report_output.h"
#include "report/text_format.h"

namespace quillory {

// Joins cells with a separator, skipping the separator before the first cell. The
// line is built at the end of a text: its own, or a report's output buffer.
class CellLine {
public:
    explicit CellLine(std::string_view separator) : separator_(separator), text_(&own_) {}
    CellLine(std::string_view separator, std::string& target) : separator_(separator), text_(&target) {}
    CellLine(const CellLine&) = delete;
    CellLine& operator=(const CellLine&) = delete;

    void Add(std::string_view cell) { Next().append(cell); }
    // The text to append the next cell to, after its separator.
    std::string& Next() {
        // Byte by byte: a separator is one or two bytes, and this runs for every cell.
        if (any_)
            for (char c : separator_) text_->push_back(c);
        any_ = true;
        return *text_;
    }
    // Glued to the previous cell, without a separator.
    void Append(std::string_view text) { text_->append(text); }
    std::string& Glued() { return *text_; }
    const std::string& Text() const { return *text_; }
    // Starts a new line of its own text; a line built in an output is never cleared.
    void Clear() {
        own_.clear();
        text_ = &own_;
        any_ = false;
    }

private:
    std::string_view separator_;
    std::string own_;
    std::string* text_;
    bool any_ = false;
};

class ReportColumns {
public:
    // Adds the item's cell (or cells) of a column to the line.
    using Cell = std::function<void(CellLine& line, int64_t index)>;

    struct Column {
        std::string Title;      // Regular form, padded to the column's width; empty: Tab form only
        std::string Underline;
        bool Glued = false;     // Regular form: the title follows the previous one without a gap
        int TabPlace = -1;      // order in the Tab-Delimited form; -1: Regular form only
        std::string TabTitle;   // may name several cells, separated by tabs
        Cell RegularCell;
        Cell TabCell;
        bool Shown = true;
    };

    // Columns are added in the order of the Regular form; hidden ones are dropped.
    void Add(bool shown, Column column);
    void Add(Column column) { Add(true, std::move(column)); }

    std::string RegularTitles(std::string& underline) const;
    std::string TabTitles() const;
    const std::string& RegularLine(int64_t index);
    const std::string& TabLine(int64_t index);
    // The item's line of either form, built in place in the output.
    void WriteLine(ReportOutput& out, int64_t index, bool regular) const;

private:
    std::vector<Column> regular_;
    std::vector<Column> tab_;  // kept in TabPlace order
    CellLine regularLine_{"  "};
    CellLine tabLine_{"\t"};
};

// What a column is called and where it stands in the Tab-Delimited form (-1: the
// Regular form only); a hidden one is dropped when it is added.
struct ColumnHeading {
    const char* Title = "";  // Regular form, before it is padded to the column's width
    const char* TabTitle = "";
    int TabPlace = -1;
    bool Shown = true;
};

// The place of a column in the one order of the Tab-Delimited form.
constexpr int TabPlace(TabColumn column) { return static_cast<int>(column); }

// Underlines are as wide as their column, up to the longest a line can hold.
std::string Dashes(size_t width);

// Columns the writers share, with the item facts they show read through the getters.
// Cells are written in the style given, which must outlive the column.
ReportColumns::Column SequenceColumn(const TextStyle& style, int width, const ColumnHeading& heading);
ReportColumns::Column NotesColumn(const std::string& notes, int tabPlace);
ReportColumns::Column ComputerColumn(const std::string& computer, size_t width, const ColumnHeading& heading);
// A column is never narrower than its title.
size_t AtLeastTitle(size_t width, const ColumnHeading& heading);

// The getter of a date or number column is kept in its cell as it is, not wrapped
// once more: these cells are written for every item.
template <typename TimeOf>  // FileTime(int64_t index)
ReportColumns::Column DateColumn(const TextStyle& style, const ColumnHeading& heading, TimeOf time) {
    auto cell = [s = &style, time](CellLine& line, int64_t i) { AppendFileTime(line.Next(), *s, time(i)); };
    return {LeftJustify(heading.Title, 16), Dashes(16), false, heading.TabPlace, heading.TabTitle, cell, cell,
            heading.Shown};
}

// A count or size, right-aligned in the Regular form.
template <typename NumberOf>  // uint64_t(int64_t index)
ReportColumns::Column NumberColumn(const TextStyle& style, const ColumnHeading& heading, size_t width, NumberOf number) {
    width = AtLeastTitle(width, heading);
    return {RightJustify(heading.Title, width), Dashes(width), false, heading.TabPlace, heading.TabTitle,
            [s = &style, number, width](CellLine& line, int64_t i) { AppendUnsignedCount(line.Next(), *s, number(i), width); },
            [s = &style, number](CellLine& line, int64_t i) { AppendUnsignedCount(line.Next(), *s, number(i)); },
            heading.Shown};
}
ReportColumns::Column CompressionRatioColumn(const ColumnHeading& heading, std::function<double(int64_t)> ratio);
ReportColumns::Column OwnerColumn(const ColumnHeading& heading, size_t width,
                                  std::function<const std::string&(int64_t)> owner);

}  // namespace quillory
