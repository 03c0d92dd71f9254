#include "batch/settings_writer.h"

#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>

#include "report/file_size_text.h"

namespace quillory {

namespace {

// The settings reader keeps at most this many characters of a value.
constexpr size_t kMaxValueLength = 254;

const char* YesNo(bool on) { return on ? "Yes" : "No"; }

const char* DateFormatCode(DateFormat format) {
    switch (format) {
    case DateFormat::DMY: return "DMY";
    case DateFormat::YMD: return "YMD";
    case DateFormat::MDY:
    case DateFormat::NotChosen: break;
    }
    return "MDY";
}

const char* SortKeyCode(SortKey key) {
    switch (key) {
    case SortKey::Type: return "T";
    case SortKey::DateModified: return "M";
    case SortKey::Size: return "S";
    case SortKey::DateCreated: return "C";
    case SortKey::DateAccessed: return "A";
    case SortKey::Owner: return "O";
    case SortKey::NotSorted: return "X";
    case SortKey::Name: break;
    }
    return "N";
}

const char* DateTypeCode(DateType type) {
    switch (type) {
    case DateType::Accessed: return "A";
    case DateType::Created: return "C";
    case DateType::Modified: break;
    }
    return "M";
}

// YYYYMMDDhhmm in local time. Seconds have no place in the format: the time is
// written to the minute, as the report header shows it.
std::string DateTimeCode(int64_t seconds, int* year = nullptr) {
    const time_t t = static_cast<time_t>(seconds);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) {
        if (year) *year = 0;
        return "";
    }
    if (year) *year = tm.tm_year + 1900;
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min);
    return text;
}

// Appends the keys of one kind: the kind's code followed by the key's suffix.
class KindWriter {
public:
    KindWriter(BatchSettingsValues& values, ReportKind kind) : values_(values), prefix_(BatchCode(kind)) {}
    void Text(std::string_view suffix, std::string value) {
        values_.emplace_back(prefix_ + std::string(suffix), std::move(value));
    }
    void Flag(std::string_view suffix, bool on) { Text(suffix, YesNo(on)); }

private:
    BatchSettingsValues& values_;
    std::string prefix_;
};

// The keys every kind has, in the order of the settings-file table.
void WriteLeadingKeys(KindWriter& w, const CommonReportOptions& o) {
    w.Text("BaseDirectory", o.BaseDirectory);
    w.Text("Notes", o.Notes);
    w.Text("ReportFormat", o.ReportFormat == ReportFormat::TabDelimited ? "T" : "R");
}

// The output keys; directorySize is given for that kind only, which has two
// columns of its own and no attributes.
void WriteOutputKeys(KindWriter& w, const CommonReportOptions& o,
                     const DirectorySizeOptions* directorySize = nullptr) {
    w.Flag("OutputName", o.OutputName);
    if (directorySize) w.Flag("OutputFileCount", directorySize->OutputFileCount);
    w.Flag("OutputDateModified", o.OutputDateModified);
    w.Flag("OutputSize", o.OutputSize);
    if (!directorySize) w.Flag("OutputAttributes", o.OutputAttributes);
    w.Flag("OutputDateCreated", o.OutputDateCreated);
    w.Flag("OutputDateAccessed", o.OutputDateAccessed);
    w.Flag("OutputCompressedSize", o.OutputCompressedSize);
    w.Flag("OutputCompressionRatio", o.OutputCompressionRatio);
    w.Flag("OutputOwner", o.OutputOwner);
    w.Flag("OutputComputerName", o.OutputComputerName);
    if (directorySize) w.Flag("OutputPercentages", directorySize->OutputPercentages);
    w.Flag("OutputSequenceNo", o.OutputSequenceNo);
}

void WriteFileReportSort(KindWriter& w, const CommonReportOptions& o) {
    w.Text("SortBy", SortKeyCode(o.SortBy));
    w.Text("SortOrder", o.SortOrder == SortOrder::Descending ? "D" : "A");
}

void WriteKindKeys(BatchSettingsValues& values, ReportKind kind, const ReportOptions& options) {
    KindWriter w(values, kind);
    switch (kind) {
    case ReportKind::FileListing: {
        const FileListingOptions& o = options.FileListing;
        WriteLeadingKeys(w, o);
        w.Flag("ShowHidden", o.ShowHidden);
        w.Flag("ShowSystem", o.ShowSystem);
        w.Flag("ShowDirectories", o.ShowDirectories);
        w.Flag("IncludeSubdirectories", o.IncludeSubdirectories);
        WriteOutputKeys(w, o);
        WriteFileReportSort(w, o);
        w.Text("FileType", o.FileType);
        break;
    }
    case ReportKind::DirectorySize: {
        const DirectorySizeOptions& o = options.DirectorySize;
        WriteLeadingKeys(w, o);
        WriteOutputKeys(w, o, &o);
        w.Text("SortBy", o.SortBy == DirectorySortKey::NotSorted ? "X" : "N");
        w.Text("ReportType", o.ReportType == DirectoryReportType::Detailed ? "D" : "S");
        break;
    }
    case ReportKind::LargeFiles: {
        const LargeFilesOptions& o = options.LargeFiles;
        WriteLeadingKeys(w, o);
        w.Flag("ShowHidden", o.ShowHidden);
        w.Flag("ShowSystem", o.ShowSystem);
        w.Flag("IncludeSubdirectories", o.IncludeSubdirectories);
        WriteOutputKeys(w, o);
        WriteFileReportSort(w, o);
        // Plain digits: the reader drops separators anyway, and these cannot be
        // mistaken for a decimal point in another locale. A size typed with a unit
        // keeps it, so that the batch report shows it as the window's does.
        std::string shown = o.FileSize;
        const SizeUnit unit = TakeSizeUnit(shown);
        std::string digits;
        for (char c : shown)
            if (c >= '0' && c <= '9') digits += c;
        // Only the bytes are compared: the shown text does not matter here.
        const std::optional<FileSizeThreshold> typed = FileSizeOf(digits, unit, "");
        if (unit != SizeUnit::None && typed && typed->Bytes == o.FileSizeBytes) {
            w.Text("FileSize", digits + " " + SizeUnitName(unit));
        } else {
            w.Text("FileSize", std::to_string(o.FileSizeBytes));
        }
        break;
    }
    case ReportKind::DeletionCandidates: {
        const DeletionCandidatesOptions& o = options.DeletionCandidates;
        WriteLeadingKeys(w, o);
        w.Flag("IncludeSubdirectories", o.IncludeSubdirectories);
        WriteOutputKeys(w, o);
        WriteFileReportSort(w, o);
        w.Flag("Tmp", o.Tmp);
        w.Flag("Tilde", o.Tilde);
        w.Flag("Gid", o.Gid);
        w.Flag("Fts", o.Fts);
        w.Flag("Bak", o.Bak);
        w.Flag("Zip", o.Zip);
        break;
    }
    case ReportKind::TimeRange: {
        const TimeRangeOptions& o = options.TimeRange;
        WriteLeadingKeys(w, o);
        w.Flag("ShowHidden", o.ShowHidden);
        w.Flag("ShowSystem", o.ShowSystem);
        w.Flag("ShowDirectories", o.ShowDirectories);
        w.Flag("IncludeSubdirectories", o.IncludeSubdirectories);
        WriteOutputKeys(w, o);
        WriteFileReportSort(w, o);
        w.Text("DateType", DateTypeCode(o.DateType));
        w.Text("DateFrom", DateTimeCode(o.DateFrom));
        w.Text("DateTo", DateTimeCode(o.DateTo));
        break;
    }
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The reader drops blanks at both ends of a value and one pair of matching quotes
// around it; such a value is wrapped in quotes, which the reader then removes.
std::string QuotedIfNeeded(const std::string& value) {
    if (value.empty()) return value;
    const bool blankAtEnd = IsBlank(value.front()) || IsBlank(value.back());
    const bool quoteAround = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                             value.back() == value.front();
    return blankAtEnd || quoteAround ? '"' + value + '"' : value;
}

}  // namespace

BatchSettingsValues BatchSettingsOf(ReportKind kind, const ReportOptions& options,
                                    const std::string& reportFile) {
    const GeneralOptions& general = options.General;
    BatchSettingsValues values = {
        {"ReportFile", reportFile},
        {"BaseDirsList", ""},
        {"DateFormat", DateFormatCode(general.DateFormat)},
        {"ExtendedOwnerProcessing", YesNo(general.ExtendedOwnerProcessing)},
        {"ShowRunningTimes", YesNo(general.ShowRunningTimes)},
        {"DontGroupByDirectory", YesNo(general.DontGroupByDirectory)},
        {"ReportType", BatchCode(kind)},
    };
    WriteKindKeys(values, kind, options);
    return values;
}

std::string BatchSettingsText(ReportKind kind, const ReportOptions& options,
                              const std::string& reportFile) {
    std::string text =
        "; Quillory batch settings: a " + std::string(ReportTitle(kind)).substr(sizeof "Quillory " - 1) +
        ".\n"
        "; Run it with:  quillory -run THIS_FILE\n"
        "; The reports of the run replace ReportFile when the run ends.\n"
        "; BaseDirsList may name a file of base directories, one per line.\n"
        "[Options]\n";
    for (const auto& [key, value] : BatchSettingsOf(kind, options, reportFile))
        text += key + '=' + QuotedIfNeeded(value) + '\n';
    return text;
}

std::string BatchSettingsProblem(ReportKind kind, const ReportOptions& options,
                                 const std::string& reportFile) {
    for (const auto& [key, value] : BatchSettingsOf(kind, options, reportFile)) {
        if (value.find_first_of("\r\n") != std::string::npos)
            return "The value of " + key + " holds a line break, which a settings file cannot keep.";
        if (value.size() > kMaxValueLength)
            return "The value of " + key + " is longer than " + std::to_string(kMaxValueLength) +
                   " characters, which a settings file cannot keep.";
    }
    if (kind == ReportKind::TimeRange) {
        for (int64_t seconds : {options.TimeRange.DateFrom, options.TimeRange.DateTo}) {
            int year = 0;
            DateTimeCode(seconds, &year);
            if (year < 1000 || year > 9999)
                return "A date of the time range lies outside the years 1000 to 9999, which a "
                       "settings file cannot keep.";
        }
    }
    return "";
}

}  // namespace quillory
