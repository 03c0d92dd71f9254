// One row per output field, the columns a user picks for a report: the flag of the
// kind's record that keeps it, its keys in the profile and a settings file (the
// option rows of output flags are made from these rows), its check box in the
// options dialogs and its column in the text forms. A kind that names a field its
// own way (Directory Size's items are directories) has those texts in the row too.
// Where a kind's dialog places a field is the dialog's own choice.
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

#include "core/field_ref.h"
#include "core/report_options.h"

namespace quillory {

// A set of report kinds, one bit per kind (1 << kind); empty for a general key.
using KindSet = uint8_t;
constexpr KindSet KindBit(ReportKind kind) { return static_cast<KindSet>(1u << static_cast<int>(kind)); }
constexpr KindSet kEveryKind = 0x3f;
// The kinds whose lines are files or directories of the tree (all but Growth).
constexpr KindSet kItemKinds = kEveryKind & ~KindBit(ReportKind::Growth);
constexpr KindSet kFileKinds = kItemKinds & ~KindBit(ReportKind::DirectorySize);

// The columns of the Tab-Delimited form of the item reports, in their order there;
// a kind writes the ones it shows.
enum class TabColumn : int32_t {
    Sequence, Notes, Computer, Name, Owner, Size, SizePercent, CompressedSize, CompressionRatio,
    DateCreated, DateModified, DateAccessed, Attributes, FileCount, FilesPercent,
};

// What a field is called where people see it. Null in a kind's own spelling: as
// the row's first one.
struct OutputFieldTexts {
    const char* Label = nullptr;      // the check box of the options dialogs
    const char* WhatsThis = nullptr;  // and what it says it does
    const char* Title = nullptr;      // the column's title in the Regular form
    const char* TabTitle = nullptr;   // in the Tab-Delimited form; several cells separated by tabs
};

// The flag of a field in the record of a kind, and as an option row binds it.
struct OutputFlag {
    bool& (*Of)(ReportOptions&, ReportKind) = nullptr;
    FieldBinding Field;
};

namespace field_detail {

template <auto Member>
bool& FlagOf(ReportOptions& o, ReportKind kind) {
    using Class = decltype(ClassOf(Member));
    if constexpr (std::is_same_v<Class, CommonReportOptions>) return o.Common(kind).*Member;
    else return RecordOf<Class>(o).*Member;
}

}  // namespace field_detail

template <auto Member>
constexpr OutputFlag BindFlag() {
    return {&field_detail::FlagOf<Member>, Bind<Member>()};
}

struct OutputFieldRow {
    OutputField Field;
    KindSet Kinds = 0;                 // the kinds that have it: record, keys, dialog box, column
    OutputFlag Flag;
    const char* FileKey = nullptr;     // a settings file's, after the kind's code
    const char* ProfileKey = nullptr;  // in the kind's profile section
    const char* FileDefault = "No";    // as a settings file spells it
    TabColumn Tab = TabColumn::Name;
    OutputFieldTexts Texts;
    // Directory Size's own spellings.
    OutputFieldTexts DirectoryTexts;
    const char* DirectoryProfileKey = nullptr;
    const char* DirectoryFileDefault = nullptr;
    // The share of the whole this column has beside it when Percentages is on.
    const char* ShareTabTitle = nullptr;
    TabColumn ShareTab = TabColumn::Name;

    bool Has(ReportKind kind) const { return (Kinds & KindBit(kind)) != 0; }
    // The texts as the kind shows them.
    OutputFieldTexts TextsFor(ReportKind kind) const;
};

// In the order of their option rows (and so of the profile and a settings file).
std::span<const OutputFieldRow> OutputFields();
const OutputFieldRow& OutputFieldOf(OutputField field);

}  // namespace quillory
