/*
 * Builds the table of option keys that the profile exchange, the settings reader and writer and
 * --help walk. The general rows and the first per-kind rows are constant. One flag row is then
 * made from each output field's row, and the remaining per-kind rows follow. MakeKeys joins the
 * three lists on the first call to OptionKeys, and the result lasts for the process. Each row
 * reaches its field through a FieldBinding, which picks the kind's record, the general options or
 * the run state when called with a kind.
 */
#include "core/option_keys.h"

#include <array>
#include <iterator>
#include <vector>

#include "core/report_formats.h"
#include "core/report_kinds.h"

namespace quillory {

namespace {

using F = ValueFormat;
using P = ProfilePlace;
using D = DirectorySizeOptions;
using C = CommonReportOptions;
using G = GeneralOptions;

// One-kind masks, ORed with each other or with the shared sets to form a row's Kinds.
constexpr KindSet kDS = KindBit(ReportKind::DirectorySize);
constexpr KindSet kFL = KindBit(ReportKind::FileListing);
constexpr KindSet kLF = KindBit(ReportKind::LargeFiles);
constexpr KindSet kDC = KindBit(ReportKind::DeletionCandidates);
constexpr KindSet kTR = KindBit(ReportKind::TimeRange);
constexpr KindSet kGR = KindBit(ReportKind::Growth);

// Codes by the enumeration's value.
constexpr auto kKindCodes = [] {
    // Sized by the kinds table and filled at compile time by a lambda called at once. codes{}
    // starts every slot null, and each row writes its code at its enumerator's value, so the kinds
    // table's row order need not match the enumeration.
    std::array<const char*, kReportKinds.size()> codes{};
    for (const ReportKindRow& row : kReportKinds) codes[static_cast<size_t>(row.Kind)] = row.Code;
    return codes;
}();
// With ValueFormat::Code a field's value is the index into its array: reading "DMY" stores 1, and
// writing 2 gives "YMD". An unknown text reads as 0 and an out-of-range value is written as the
// first code. Each position here is therefore the value stored for its code.
constexpr const char* kDateFormatCodes[] = {"MDY", "DMY", "YMD"};
constexpr const char* kSortKeyCodes[] = {"N", "T", "M", "S", "C", "A", "O", "X"};
// Directory Size's own SortBy field has just these two codes, so there a value of 1 is written
// "X", not the "T" it would be in kSortKeyCodes.
constexpr const char* kDirectorySortCodes[] = {"N", "X"};
constexpr const char* kSortOrderCodes[] = {"A", "D"};
constexpr const char* kDirectoryReportCodes[] = {"S", "D"};
constexpr const char* kDateTypeCodes[] = {"M", "A", "C"};
constexpr const char* kGrowthCompareCodes[] = {"P", "B"};
constexpr const char* kGrowthSortCodes[] = {"C", "P", "S"};
constexpr const char* kHardLinkCodes[] = {"Once", "Each"};
constexpr const char* kGrowthFigureCodes[] = {"T", "F"};

// A Large Files size is its shown text and its bytes.
FieldRef LargeFilesSize(ReportOptions& o, RunState&, ReportKind) {
    // Bind<> reaches one member only, so a size is bound through a function of FieldBinding's
    // signature. The FieldRef it returns carries the text and its byte count together, so
    // SameValue compares both and CopyFrom copies both.
    return {o.LargeFiles.FileSize, &o.LargeFiles.FileSizeBytes};
}

// Min Change is kept as typed text beside its byte count, like the Large Files size.
FieldRef GrowthMinChange(ReportOptions& o, RunState&, ReportKind) { return {o.Growth.MinChange, &o.Growth.MinChangeBytes}; }
// Fail Above keeps its typed text in FailAboveText and its bytes in FailAbove, unlike the other
// two sizes, whose bare names are the text.
FieldRef GrowthFailAbove(ReportOptions& o, RunState&, ReportKind) {
    return {o.Growth.FailAboveText, &o.Growth.FailAbove};
}

using GR = GrowthOptions;

// Rows name only what differs from OptionKey's defaults: Kinds 0 makes a row general, with Text
// format, an empty FileDefault and the OwnKeys place applying otherwise. A row without ProfileKey,
// such as ReportFile, lives only in settings files; one without FileKey, such as Font Size, lives
// only in the profile.
constexpr OptionKey kLeadingKeys[] = {
    // General keys.
    {.FileKey = "ReportFile", .Format = F::Path, .Field = Bind<&RunState::ReportWorkFile>(),
     .FileDefault = "~/Report1.txt"},
    {.FileKey = "BaseDirsList", .Format = F::Path, .Field = Bind<&RunState::BaseDirsList>()},
    // A batch run lays reports out for the fresh font size and margins.
    {.ProfileKey = "Font Size", .Field = Bind<&G::FontSize>(), .Place = P::FontSize},
    {.ProfileKey = "Left Margin", .Field = Bind<&G::LeftMargin>(), .Place = P::Margins},
    {.ProfileKey = "Top Margin", .Field = Bind<&G::TopMargin>(), .Place = P::Margins},
    {.ProfileKey = "Right Margin", .Field = Bind<&G::RightMargin>(), .Place = P::Margins},
    {.ProfileKey = "Bottom Margin", .Field = Bind<&G::BottomMargin>(), .Place = P::Margins},
    {.FileKey = "DateFormat", .ProfileKey = "Date Format", .Format = F::Code, .Field = Bind<&G::DateFormat>(),
     .FileDefault = "MDY", .Codes = kDateFormatCodes, .Place = P::DateFormat},
    {.FileKey = "ExtendedOwnerProcessing", .ProfileKey = "Extended Owner Processing", .Format = F::Flag,
     .Field = Bind<&G::ExtendedOwnerProcessing>(), .FileDefault = "No", .Place = P::Advanced},
    {.FileKey = "ShowRunningTimes", .ProfileKey = "Output Stats", .Format = F::Flag,
     .Field = Bind<&G::ShowRunningTimes>(), .FileDefault = "No", .Place = P::Advanced},
    {.FileKey = "DontGroupByDirectory", .ProfileKey = "No Grouping", .Format = F::Flag,
     .Field = Bind<&G::DontGroupByDirectory>(), .FileDefault = "No", .Place = P::Advanced},
    {.FileKey = "HistoryFile", .ProfileKey = "History File", .Format = F::Path, .Field = Bind<&G::HistoryFile>(),
     .Place = P::Advanced},
    {.FileKey = "HistoryDatabase", .ProfileKey = "History Database", .Field = Bind<&G::HistoryDatabase>(),
     .Place = P::Advanced},
    {.FileKey = "RecordHistory", .ProfileKey = "Record History", .Format = F::Flag,
     .Field = Bind<&G::RecordHistory>(), .FileDefault = "Yes", .Place = P::Advanced},
    {.FileKey = "WalkThreads", .ProfileKey = "Walk Threads", .Format = F::Number, .Field = Bind<&G::WalkThreads>(),
     .FileDefault = "0", .Place = P::Advanced},
    {.FileKey = "CountHardLinks", .ProfileKey = "Count Hard Links", .Format = F::Code,
     .Field = Bind<&G::CountHardLinks>(), .FileDefault = "Once", .Codes = kHardLinkCodes, .Place = P::Walk},
    {.FileKey = "StayOnFileSystem", .ProfileKey = "Stay On File System", .Format = F::Flag,
     .Field = Bind<&G::StayOnFileSystem>(), .FileDefault = "No", .Place = P::Walk},
    {.FileKey = "ReportType", .Format = F::Code, .Field = Bind<&RunState::ReportKind>(), .FileDefault = "FL",
     .Codes = kKindCodes},

    // Keys of the kinds.
    {.FileKey = "BaseDirectory", .ProfileKey = "Current Directory", .Kinds = kItemKinds | kGR, .Format = F::Path,
     .Field = Bind<&C::BaseDirectory>(), .FileDefault = kDefaultBaseDirectory, .Place = P::Directory},
    {.FileKey = "Notes", .Kinds = kItemKinds | kGR, .Field = Bind<&C::Notes>()},
    {.FileKey = "ReportFormat", .ProfileKey = "Report Format", .Kinds = kItemKinds | kGR, .Format = F::Code,
     .Field = Bind<&C::ReportFormat>(), .FileDefault = "R", .Codes = kReportFormatCodes, .Place = P::Format},
    {.FileKey = "ShowHidden", .ProfileKey = "Show Hidden", .Kinds = kFL | kLF | kTR, .Format = F::Flag,
     .Field = Bind<&C::ShowHidden>(), .FileDefault = "No", .Place = P::Show},
    {.FileKey = "ShowSystem", .ProfileKey = "Show System", .Kinds = kFL | kLF | kTR, .Format = F::Flag,
     .Field = Bind<&C::ShowSystem>(), .FileDefault = "No", .Place = P::Show},
    {.FileKey = "ShowDirectories", .ProfileKey = "Show Directories", .Kinds = kFL | kTR, .Format = F::Flag,
     .Field = Bind<&C::ShowDirectories>(), .FileDefault = "No", .Place = P::Show},
    {.FileKey = "IncludeSubdirectories", .ProfileKey = "Include Subfolders", .Kinds = kFileKinds,
     .Format = F::Flag, .Field = Bind<&C::IncludeSubdirectories>(), .FileDefault = "No",
     .OtherDefaultKinds = kLF | kDC, .OtherDefault = "Yes", .Place = P::Subfolders},
};

// Then the output flags, from the output fields' rows, and the rest of each kind's keys.
constexpr OptionKey kTrailingKeys[] = {
    {.FileKey = "SortBy", .ProfileKey = "Sort By", .Kinds = kFileKinds, .Format = F::Code,
     .Field = Bind<&C::SortBy>(), .FileDefault = "N", .Codes = kSortKeyCodes, .Place = P::Sort},
    // Directory Size sorts by path or not at all, in a field of its own.
    {.FileKey = "SortBy", .ProfileKey = "Sort By", .Kinds = kDS, .Format = F::Code, .Field = Bind<&D::SortBy>(),
     .FileDefault = "N", .Codes = kDirectorySortCodes, .Place = P::Sort},
    {.FileKey = "SortOrder", .ProfileKey = "Sort Order", .Kinds = kFileKinds, .Format = F::Code,
     .Field = Bind<&C::SortOrder>(), .FileDefault = "A", .Codes = kSortOrderCodes, .Place = P::Sort},

    // Keys of one kind.
    // The profile spells the default "All files (*.*)", a settings file "All Files (*.*)".
    {.FileKey = "FileType", .ProfileKey = "Filetype Selected", .Kinds = kFL,
     .Field = Bind<&FileListingOptions::FileType>(), .FileDefault = "All Files (*.*)", .Place = P::AfterDirectory},
    {.ProfileKey = "Filetypes", .Kinds = kFL, .Field = Bind<&FileListingOptions::Filetypes>(),
     .Place = P::TypesEditor},
    {.FileKey = "ReportType", .ProfileKey = "Report Type", .Kinds = kDS, .Format = F::Code,
     .Field = Bind<&D::ReportType>(), .FileDefault = "S", .Codes = kDirectoryReportCodes},
    // Settings files only: metrics written from the window have the default depth.
    {.FileKey = "MetricsDepth", .Kinds = kDS, .Format = F::Number,
     .Field = Bind<&D::MetricsDepth>(), .FileDefault = "2"},
    {.FileKey = "FileSize", .ProfileKey = "File Size", .Kinds = kLF, .Format = F::FileSize,
     .Field = {&LargeFilesSize}, .FileDefault = "5,000,000", .DesignSizeRule = true},
    {.FileKey = "Tmp", .ProfileKey = "Check Tmp", .Kinds = kDC, .Format = F::Flag,
     .Field = Bind<&DeletionCandidatesOptions::Tmp>(), .FileDefault = "Yes"},
    {.FileKey = "Tilde", .ProfileKey = "Check Tilde", .Kinds = kDC, .Format = F::Flag,
     .Field = Bind<&DeletionCandidatesOptions::Tilde>(), .FileDefault = "Yes"},
    {.FileKey = "Gid", .ProfileKey = "Check Gid", .Kinds = kDC, .Format = F::Flag,
     .Field = Bind<&DeletionCandidatesOptions::Gid>(), .FileDefault = "Yes"},
    {.FileKey = "Fts", .ProfileKey = "Check Fts", .Kinds = kDC, .Format = F::Flag,
     .Field = Bind<&DeletionCandidatesOptions::Fts>(), .FileDefault = "Yes"},
    {.FileKey = "Bak", .ProfileKey = "Check Bak", .Kinds = kDC, .Format = F::Flag,
     .Field = Bind<&DeletionCandidatesOptions::Bak>(), .FileDefault = "Yes"},
    {.FileKey = "Zip", .ProfileKey = "Check Zip", .Kinds = kDC, .Format = F::Flag,
     .Field = Bind<&DeletionCandidatesOptions::Zip>(), .FileDefault = "Yes"},
    {.FileKey = "DateType", .ProfileKey = "Date Type", .Kinds = kTR, .Format = F::Code,
     .Field = Bind<&TimeRangeOptions::DateType>(), .FileDefault = "M", .Codes = kDateTypeCodes},
    // Unset dates (an empty profile value too) are the last hour.
    {.FileKey = "DateFrom", .ProfileKey = "Date From", .Kinds = kTR, .Format = F::DateTime,
     .Field = Bind<&TimeRangeOptions::DateFrom>(), .NowOffset = -3600},
    {.FileKey = "DateTo", .ProfileKey = "Date To", .Kinds = kTR, .Format = F::DateTime,
     .Field = Bind<&TimeRangeOptions::DateTo>(), .EndOfRange = true},
    {.FileKey = "OwnerTotals", .ProfileKey = "Owner Totals", .Kinds = kDS | kGR, .Format = F::Flag,
     .Field = Bind<&C::OwnerTotals>(), .FileDefault = "No"},
    {.FileKey = "CompareWith", .ProfileKey = "Compare With", .Kinds = kGR, .Format = F::Code,
     .Field = Bind<&GR::CompareWith>(), .FileDefault = "P", .Codes = kGrowthCompareCodes},
    // Unset, the last scan before now: the previous one.
    {.FileKey = "CompareBefore", .ProfileKey = "Compare Before", .Kinds = kGR, .Format = F::DateTime,
     .Field = Bind<&GR::CompareBefore>()},
    {.FileKey = "MinChange", .ProfileKey = "Min Change", .Kinds = kGR, .Format = F::FileSize,
     .Field = {&GrowthMinChange}, .FileDefault = "0"},
    {.FileKey = "MinChangePercent", .ProfileKey = "Min Change Percent", .Kinds = kGR, .Format = F::Percent,
     .Field = Bind<&GR::MinChangeHundredths>(), .FileDefault = "0"},
    {.FileKey = "ShowLargeFiles", .ProfileKey = "Show Large Files", .Kinds = kGR, .Format = F::Flag,
     .Field = Bind<&GR::ShowLargeFiles>(), .FileDefault = "Yes"},
    {.FileKey = "SortBy", .ProfileKey = "Sort By", .Kinds = kGR, .Format = F::Code, .Field = Bind<&GR::SortBy>(),
     .FileDefault = "C", .Codes = kGrowthSortCodes, .Place = P::Sort},
    {.FileKey = "FailAbove", .ProfileKey = "Fail Above", .Kinds = kGR, .Format = F::FileSize,
     .Field = {&GrowthFailAbove}, .FileDefault = "0"},
    {.FileKey = "DirectorySize", .ProfileKey = "Directory Size", .Kinds = kGR, .Format = F::Code,
     .Field = Bind<&GR::Figure>(), .FileDefault = "T", .Codes = kGrowthFigureCodes},
    // Another host's scans are compared with on purpose, in a settings file only.
    {.FileKey = "CompareHost", .Kinds = kGR, .Field = Bind<&GR::CompareHost>()},
    // The fleet's summary from a shared history, in a settings file only.
    {.FileKey = "Hosts", .Kinds = kGR, .Field = Bind<&GR::Hosts>()},
};

}  // namespace

// General rows keep their name as written, while a per-kind row gets the kind's code in front, so
// FileType for File Listing becomes FLFileType. This keeps the general ReportType key apart from
// Directory Size's ReportType row, and the three SortBy rows apart from each other.
std::string OptionKey::FileKeyFor(ReportKind kind) const {
    return IsGeneral() ? std::string(FileKey) : BatchCode(kind) + std::string(FileKey);
}

namespace {

// A field that Directory Size keeps under a key of its own has a row for it.
std::vector<OptionKey> MakeKeys() {
    // Leading rows come first, so the general keys are written before any per-kind key.
    std::vector<OptionKey> keys(std::begin(kLeadingKeys), std::end(kLeadingKeys));
    // Each output field gives one Flag row in the Output place, bound to its flag field, in the
    // output fields' order.
    for (const OutputFieldRow& field : OutputFields()) {
        OptionKey key{.FileKey = field.FileKey, .ProfileKey = field.ProfileKey, .Kinds = field.Kinds,
                      .Format = F::Flag, .Field = field.Flag.Field, .FileDefault = field.FileDefault,
                      .Place = P::Output};
        // A field that Directory Size shares but spells differently there becomes two rows bound
        // to the same flag: one for its other kinds, and one for Directory Size alone with the
        // directory overrides. Date Modified gives "Output Date", default "Yes", for the other
        // item kinds and "Output Updated", default "No", for Directory Size. Fields without
        // overrides, such as Size, stay as one row.
        if (field.Has(ReportKind::DirectorySize) && (field.DirectoryProfileKey || field.DirectoryFileDefault)) {
            // The ~ operator promotes the mask to int, so the cast brings it back to KindSet once
            // the Directory Size bit is cleared.
            key.Kinds &= static_cast<KindSet>(~kDS);
            keys.push_back(key);
            key.Kinds = kDS;
            // Only the overrides that are given replace the shared key or default; the other stays
            // as the field's row has it.
            if (field.DirectoryProfileKey) key.ProfileKey = field.DirectoryProfileKey;
            if (field.DirectoryFileDefault) key.FileDefault = field.DirectoryFileDefault;
        }
        keys.push_back(key);
    }
    // The rest of each kind's keys, sort keys first, follow the output flags.
    keys.insert(keys.end(), std::begin(kTrailingKeys), std::end(kTrailingKeys));
    return keys;
}

}  // namespace

std::span<const OptionKey> OptionKeys() {
    // Built once on the first call, with the thread-safe initialisation of a function-local
    // static, and kept until exit, so every returned span stays valid.
    static const std::vector<OptionKey> keys = MakeKeys();
    return keys;
}

}  // namespace quillory
