/*
 * Holds a constant table with one row per output field: the kinds that show it, the flag bound to
 * it, its settings-file and profile keys and default, its tab-separated column and its texts.
 * TextsFor overlays Directory Size's own texts onto the shared ones, one text at a time.
 * OutputFields hands the whole table, in row order, to MakeKeys in option_keys.cpp, which turns
 * each row into flag keys. OutputFieldOf looks up one row by its field.
 */
#include "core/output_fields.h"

#include <algorithm>

namespace quillory {

namespace {

using C = CommonReportOptions;
using D = DirectorySizeOptions;

// One-kind masks; adding Growth to the item kinds lets Computer Name and Sequence No. appear in
// Growth reports too.
constexpr KindSet kDS = KindBit(ReportKind::DirectorySize);
constexpr KindSet kGR = KindBit(ReportKind::Growth);

// The row order here is the order of the output flag rows in OptionKeys, and so in written
// settings files. Each field appears once, so OutputFieldOf has a single row to find. A
// DirectoryProfileKey or DirectoryFileDefault makes MakeKeys split a row into separate keys for
// Directory Size and the other kinds.
constexpr OutputFieldRow kFields[] = {
    {.Field = OutputField::Name, .Kinds = kItemKinds, .Flag = BindFlag<&C::OutputName>(), .FileKey = "OutputName",
     .ProfileKey = "Output Name", .FileDefault = "Yes", .Tab = TabColumn::Name,
     .Texts = {"Name", "Lists the name of each file.", "FILE NAME", "Directory\tFile Name"},
     .DirectoryTexts = {nullptr, "Lists the path of each directory.", "DIRECTORY", "Directory"}},
    {.Field = OutputField::FileCount, .Kinds = kDS, .Flag = BindFlag<&D::OutputFileCount>(),
     .FileKey = "OutputFileCount", .ProfileKey = "Output FileCount", .FileDefault = "Yes",
     .Tab = TabColumn::FileCount,
     .Texts = {"File Count", "Adds the number of files in each directory.", "FILES", "Files"},
     .ShareTabTitle = "Files %", .ShareTab = TabColumn::FilesPercent},
    // Directory Size keeps its flag under a profile key of its own, off at first.
    {.Field = OutputField::DateModified, .Kinds = kItemKinds, .Flag = BindFlag<&C::OutputDateModified>(),
     .FileKey = "OutputDateModified", .ProfileKey = "Output Date", .FileDefault = "Yes",
     .Tab = TabColumn::DateModified,
     .Texts = {"Date (Modified)", "Adds the date and time each file was last changed.", "LAST MODIFIED",
               "Last Modified"},
     .DirectoryProfileKey = "Output Updated", .DirectoryFileDefault = "No"},
    {.Field = OutputField::Size, .Kinds = kItemKinds, .Flag = BindFlag<&C::OutputSize>(), .FileKey = "OutputSize",
     .ProfileKey = "Output Size", .FileDefault = "Yes", .Tab = TabColumn::Size,
     .Texts = {"Size", "Adds the size of each file in bytes.", "SIZE", "Size"},
     .DirectoryTexts = {"Total Size", "Adds the total size of the files in each directory.", "TOTAL SIZE",
                        "Total Size"},
     .ShareTabTitle = "Size %", .ShareTab = TabColumn::SizePercent},
    {.Field = OutputField::Attributes, .Kinds = kFileKinds, .Flag = BindFlag<&C::OutputAttributes>(),
     .FileKey = "OutputAttributes", .ProfileKey = "Output Attrib", .FileDefault = "Yes",
     .Tab = TabColumn::Attributes,
     .Texts = {"Attributes",
               "Adds each file's attributes as letters: read-only, hidden, system, archive (not excluded from "
               "backups) and compressed.",
               "ATTRIB", "Hid\tSys\tR/O\tArc"}},
    {.Field = OutputField::DateCreated, .Kinds = kItemKinds, .Flag = BindFlag<&C::OutputDateCreated>(),
     .FileKey = "OutputDateCreated", .ProfileKey = "Output Created", .Tab = TabColumn::DateCreated,
     .Texts = {"Date (Created)", "Adds the date and time each file was created, where the file system records it.",
               "CREATED", "Created"}},
    {.Field = OutputField::DateAccessed, .Kinds = kItemKinds, .Flag = BindFlag<&C::OutputDateAccessed>(),
     .FileKey = "OutputDateAccessed", .ProfileKey = "Output Accessed", .Tab = TabColumn::DateAccessed,
     .Texts = {"Date (Accessed)", "Adds the date and time each file was last read.", "LAST ACCESSED",
               "Last Accessed"}},
    // Its box sits under "Compression Info", hence the short label.
    {.Field = OutputField::CompressedSize, .Kinds = kItemKinds, .Flag = BindFlag<&C::OutputCompressedSize>(),
     .FileKey = "OutputCompressedSize", .ProfileKey = "Output CompSize", .Tab = TabColumn::CompressedSize,
     .Texts = {"Size", "Adds the space each file takes on the disk.", "COMP SIZE", "Compressed Size"},
     .DirectoryTexts = {.Title = "COMPRESSED SIZE"}},
    {.Field = OutputField::CompressionRatio, .Kinds = kItemKinds, .Flag = BindFlag<&C::OutputCompressionRatio>(),
     .FileKey = "OutputCompressionRatio", .ProfileKey = "Output CompRatio", .Tab = TabColumn::CompressionRatio,
     .Texts = {"Ratio", "Adds how much less space each file takes on the disk than its size.", "COMP%",
               "Comp Ratio"}},
    {.Field = OutputField::Owner, .Kinds = kItemKinds, .Flag = BindFlag<&C::OutputOwner>(), .FileKey = "OutputOwner",
     .ProfileKey = "Output Owner", .Tab = TabColumn::Owner,
     .Texts = {"Owner", "Adds the user who owns each file.", "OWNER", "Owner"}},
    {.Field = OutputField::ComputerName, .Kinds = kItemKinds | kGR, .Flag = BindFlag<&C::OutputComputerName>(),
     .FileKey = "OutputComputerName", .ProfileKey = "Output Computer", .Tab = TabColumn::Computer,
     .Texts = {"Computer Name",
               "Adds the name of this computer to each line, so that reports of several computers can be combined.",
               "COMPUTER", "Computer"}},
    // Its columns are the shares that File Count and Total Size have beside them.
    {.Field = OutputField::Percentages, .Kinds = kDS, .Flag = BindFlag<&D::OutputPercentages>(),
     .FileKey = "OutputPercentages", .ProfileKey = "Output Percentages", .Tab = TabColumn::SizePercent,
     .Texts = {"Percentages",
               "Adds each directory's share of all files and of all bytes. Needs File Count or Total Size.", "(%)"}},
    // The Regular title is cut to the width of the numbers (SequenceTitle).
    {.Field = OutputField::SequenceNo, .Kinds = kItemKinds | kGR, .Flag = BindFlag<&C::OutputSequenceNo>(),
     .FileKey = "OutputSequenceNo", .ProfileKey = "Output Seq Number", .Tab = TabColumn::Sequence,
     .Texts = {"Sequence No.", "Numbers the lines of the report.", nullptr, "Seq"}},
};

// A null own text leaves the shared one in place.
const char* Either(const char* own, const char* shared) { return own ? own : shared; }

}  // namespace

OutputFieldTexts OutputFieldRow::TextsFor(ReportKind kind) const {
    // Every kind but Directory Size takes the shared texts as they stand.
    if (kind != ReportKind::DirectorySize) return Texts;
    // Each of the four texts is chosen separately. For Name, Directory Size keeps the label "Name"
    // but gets "Lists the path of each directory.", "DIRECTORY" and "Directory". For Compressed
    // Size only the title changes, to "COMPRESSED SIZE".
    return {Either(DirectoryTexts.Label, Texts.Label), Either(DirectoryTexts.WhatsThis, Texts.WhatsThis),
            Either(DirectoryTexts.Title, Texts.Title), Either(DirectoryTexts.TabTitle, Texts.TabTitle)};
}

// A view of the constant array, valid for the whole run.
std::span<const OutputFieldRow> OutputFields() { return kFields; }

const OutputFieldRow& OutputFieldOf(OutputField field) {
    // A linear search over the thirteen rows.
    const auto at = std::find_if(std::begin(kFields), std::end(kFields),
                                 [field](const OutputFieldRow& row) { return row.Field == field; });
    // A field without a row gives the first row, Name's, rather than failing, so a caller always
    // receives a row.
    return at != std::end(kFields) ? *at : kFields[0];
}

}  // namespace quillory
