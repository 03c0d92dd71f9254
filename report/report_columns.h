// The columns of a report, each described once: whether it is shown, its title and
// underline in the Regular form, its title in the Tab-Delimited form, its cell in
// each form and its place in each. Title lines, underlines and item lines of both
// forms are all rendered from this one list.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_time.h"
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
        if (any_) text_->append(separator_);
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
    };

    // Columns are added in the order of the Regular form; hidden ones are dropped.
    void Add(bool shown, Column column);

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

// The fields of the Tab-Delimited form. Each kind lists the ones it has in their
// order there, and a column's Tab place is its field's index in that list.
enum class TabField {
    Sequence, Notes, Computer, Name, Owner, Size, SizePercent, CompressedSize, CompressionRatio,
    DateCreated, DateModified, DateAccessed, Attributes, FileCount, FilesPercent,
};
// -1 (Regular form only) when the order does not hold the field.
int TabPlace(std::span<const TabField> order, TabField field);

// Underlines are as wide as their column, up to the longest a line can hold.
std::string Dashes(size_t width);

// Columns both writers have, with the item facts they show read through the getters.
// Cells are written in the style given, which must outlive the column.
ReportColumns::Column SequenceColumn(const TextStyle& style, int width, int tabPlace);
ReportColumns::Column NotesColumn(const std::string& notes, int tabPlace);
ReportColumns::Column ComputerColumn(const std::string& computer, size_t width, int tabPlace);
// "CREATED", "LAST MODIFIED" or "LAST ACCESSED", with the Tab title of the same time.
ReportColumns::Column DateColumn(const TextStyle& style, const char* title, const char* tabTitle, int tabPlace,
                                 std::function<FileTime(int64_t)> time);
// A count or size, right-aligned in the Regular form.
ReportColumns::Column NumberColumn(const TextStyle& style, const char* title, const char* tabTitle, size_t width, int tabPlace,
                                   std::function<uint64_t(int64_t)> number);
ReportColumns::Column CompressionRatioColumn(int tabPlace, std::function<double(int64_t)> ratio);
ReportColumns::Column OwnerColumn(size_t width, int tabPlace, std::function<const std::string&(int64_t)> owner);

// The columns every report starts with in the Regular form: sequence number, notes
// (Tab-Delimited only), computer and the three times of the item (the records of both
// kinds of item name them alike).
template <typename ItemOf>
void AddLeadingColumns(ReportColumns& columns, const TextStyle& style, const CommonReportOptions& o,
                       int sequenceWidth, const std::string& computer, size_t computerWidth,
                       std::span<const TabField> tabOrder, ItemOf itemOf) {
    const auto place = [tabOrder](TabField field) { return TabPlace(tabOrder, field); };
    columns.Add(o.OutputSequenceNo, SequenceColumn(style, sequenceWidth, place(TabField::Sequence)));
    columns.Add(!o.Notes.empty(), NotesColumn(o.Notes, place(TabField::Notes)));
    columns.Add(o.OutputComputerName, ComputerColumn(computer, computerWidth, place(TabField::Computer)));
    columns.Add(o.OutputDateCreated, DateColumn(style, "CREATED", "Created", place(TabField::DateCreated),
                                                [itemOf](int64_t i) { return itemOf(i).DateCreated; }));
    columns.Add(o.OutputDateModified, DateColumn(style, "LAST MODIFIED", "Last Modified", place(TabField::DateModified),
                                                 [itemOf](int64_t i) { return itemOf(i).DateModified; }));
    columns.Add(o.OutputDateAccessed, DateColumn(style, "LAST ACCESSED", "Last Accessed", place(TabField::DateAccessed),
                                                 [itemOf](int64_t i) { return itemOf(i).DateAccessed; }));
}

}  // namespace quillory
