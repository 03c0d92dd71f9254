#include "batch/settings_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>

#include "core/globals.h"
#include "core/report_kinds.h"
#include "core/clock.h"
#include "platform/ini_file.h"
#include "report/file_size_text.h"
#include "report/text_format.h"

namespace quillory {

namespace {

constexpr std::string_view kSection = "Options";
constexpr const char* kDefaultFileSizeDigits = "5000000";
// Unlike the profile's "All files (*.*)", a batch run names this entry with a capital F.
constexpr const char* kBatchDefaultFileType = "All Files (*.*)";

bool IsYes(const std::string& value) { return value == "Yes"; }

// The user's home directory: $HOME, else the password entry; empty without one.
std::string HomeDirectory() {
    if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') return env;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
    return {};
}

// "Report1.txt" in the user's home directory.
std::string DefaultReportFile() {
    std::string home = HomeDirectory();
    // Without any home directory the report lands in the working directory.
    if (home.empty()) return "Report1.txt";
    if (home.back() != '/') home += '/';
    return home + "Report1.txt";
}

// A path value: "~/" at its start is the home directory.
std::string ExpandHome(std::string value) {
    if (value.compare(0, 2, "~/") != 0) return value;
    std::string home = HomeDirectory();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    if (!home.empty()) value.replace(0, 1, home == "/" ? "" : home);
    return value;
}

// Reads the keys of one report kind: the kind's code followed by the key's suffix.
class KindKeys {
public:
    KindKeys(const IniFile& ini, ReportKind kind) : ini_(ini), prefix_(BatchCode(kind)) {}

    std::string Text(std::string_view suffix, std::string_view defaultValue) const {
        return ini_.GetString(kSection, prefix_ + std::string(suffix), defaultValue);
    }
    bool YesNo(std::string_view suffix, bool defaultOn) const {
        return IsYes(Text(suffix, defaultOn ? "Yes" : "No"));
    }
    std::string Path(std::string_view suffix, std::string_view defaultValue) const {
        return ExpandHome(Text(suffix, defaultValue));
    }

private:
    const IniFile& ini_;
    std::string prefix_;
};

SortKey SortKeyFromCode(const std::string& code) {
    if (code == "T") return SortKey::Type;
    if (code == "M") return SortKey::DateModified;
    if (code == "S") return SortKey::Size;
    if (code == "C") return SortKey::DateCreated;
    if (code == "A") return SortKey::DateAccessed;
    if (code == "O") return SortKey::Owner;
    if (code == "X") return SortKey::NotSorted;
    return SortKey::Name;
}

// The keys every kind has. Only Directory Size defaults OutputDateModified to off.
void ReadCommonKeys(const KindKeys& keys, CommonReportOptions& o, bool dateModifiedDefault) {
    o.BaseDirectory = keys.Path("BaseDirectory", kDefaultBaseDirectory);
    o.Notes = keys.Text("Notes", "");
    o.ReportFormat = keys.Text("ReportFormat", "R") == "T" ? ReportFormat::TabDelimited
                                                           : ReportFormat::Regular;
    o.OutputName = keys.YesNo("OutputName", true);
    o.OutputDateModified = keys.YesNo("OutputDateModified", dateModifiedDefault);
    o.OutputSize = keys.YesNo("OutputSize", true);
    o.OutputDateCreated = keys.YesNo("OutputDateCreated", false);
    o.OutputDateAccessed = keys.YesNo("OutputDateAccessed", false);
    o.OutputCompressedSize = keys.YesNo("OutputCompressedSize", false);
    o.OutputCompressionRatio = keys.YesNo("OutputCompressionRatio", false);
    o.OutputOwner = keys.YesNo("OutputOwner", false);
    o.OutputComputerName = keys.YesNo("OutputComputerName", false);
    o.OutputSequenceNo = keys.YesNo("OutputSequenceNo", false);
}

// The keys of the four file reports (every kind but Directory Size).
void ReadFileReportKeys(const KindKeys& keys, CommonReportOptions& o, bool subdirsDefault) {
    ReadCommonKeys(keys, o, true);
    o.IncludeSubdirectories = keys.YesNo("IncludeSubdirectories", subdirsDefault);
    o.OutputAttributes = keys.YesNo("OutputAttributes", true);
    o.SortBy = SortKeyFromCode(keys.Text("SortBy", "N"));
    o.SortOrder = keys.Text("SortOrder", "A") == "D" ? SortOrder::Descending : SortOrder::Ascending;
}

void ReadHiddenAndSystem(const KindKeys& keys, CommonReportOptions& o) {
    o.ShowHidden = keys.YesNo("ShowHidden", false);
    o.ShowSystem = keys.YesNo("ShowSystem", false);
}

void ReadFileListing(const IniFile& ini, FileListingOptions& o) {
    KindKeys keys(ini, ReportKind::FileListing);
    ReadFileReportKeys(keys, o, false);
    ReadHiddenAndSystem(keys, o);
    o.ShowDirectories = keys.YesNo("ShowDirectories", false);
    o.FileType = keys.Text("FileType", kBatchDefaultFileType);
}

void ReadDirectorySize(const IniFile& ini, DirectorySizeOptions& o) {
    KindKeys keys(ini, ReportKind::DirectorySize);
    ReadCommonKeys(keys, o, false);
    o.OutputFileCount = keys.YesNo("OutputFileCount", true);
    o.OutputPercentages = keys.YesNo("OutputPercentages", false);
    o.SortBy = keys.Text("SortBy", "N") == "X" ? DirectorySortKey::NotSorted
                                               : DirectorySortKey::Name;
    o.ReportType = keys.Text("ReportType", "S") == "D" ? DirectoryReportType::Detailed
                                                       : DirectoryReportType::Summary;
}

void ReadLargeFiles(const IniFile& ini, LargeFilesOptions& o, const std::string& thousandsSeparator) {
    KindKeys keys(ini, ReportKind::LargeFiles);
    ReadFileReportKeys(keys, o, true);
    ReadHiddenAndSystem(keys, o);
    std::string value = keys.Text("FileSize", "5,000,000");
    SizeUnit unit = TakeSizeUnit(value);
    std::string digits = BatchFileSizeDigits(value);
    std::optional<FileSizeThreshold> size = FileSizeOf(digits, unit, thousandsSeparator);
    // Beyond 64 bits with its unit: the default, as for a number that is too long.
    if (!size) size = FileSizeOf(kDefaultFileSizeDigits, SizeUnit::None, thousandsSeparator);
    o.FileSizeBytes = size->Bytes;
    o.FileSize = size->Shown;
}

void ReadDeletionCandidates(const IniFile& ini, DeletionCandidatesOptions& o) {
    KindKeys keys(ini, ReportKind::DeletionCandidates);
    ReadFileReportKeys(keys, o, true);
    o.Tmp = keys.YesNo("Tmp", true);
    o.Tilde = keys.YesNo("Tilde", true);
    o.Gid = keys.YesNo("Gid", true);
    o.Fts = keys.YesNo("Fts", true);
    o.Bak = keys.YesNo("Bak", true);
    o.Zip = keys.YesNo("Zip", true);
}

void ReadTimeRange(const IniFile& ini, TimeRangeOptions& o) {
    KindKeys keys(ini, ReportKind::TimeRange);
    ReadFileReportKeys(keys, o, false);
    ReadHiddenAndSystem(keys, o);
    o.ShowDirectories = keys.YesNo("ShowDirectories", false);
    const std::string dateType = keys.Text("DateType", "M");
    o.DateType = dateType == "A"   ? DateType::Accessed
                 : dateType == "C" ? DateType::Created
                                   : DateType::Modified;
    // No order check: batch mode takes a reversed range as it is.
    const int64_t now = CurrentTime();
    o.DateFrom = BatchDateTime(keys.Text("DateFrom", ""), now - 3600);
    o.DateTo = BatchDateTime(keys.Text("DateTo", ""), now);
}

// atoi on one fixed-width field: leading blanks, an optional sign, then
// digits up to the first other character; no digits gives 0.
int FieldValue(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    int value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = value * 10 + (field[i] - '0');
    return negative ? -value : value;
}

}  // namespace

std::string BatchFileSizeDigits(const std::string& value) {
    std::string digits;
    for (char c : value)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.empty()) return kDefaultFileSizeDigits;
    const size_t firstKept = digits.find_first_not_of('0');
    digits.erase(0, firstKept == std::string::npos ? digits.size() - 1 : firstKept);
    if (!FileSizeOf(digits, SizeUnit::None, "")) return kDefaultFileSizeDigits;
    return digits;
}

int64_t BatchDateTime(const std::string& value, int64_t fallback) {
    if (value.size() != 12) return fallback;
    const std::string_view v(value);
    std::tm tm{};
    tm.tm_year = FieldValue(v.substr(0, 4)) - 1900;
    tm.tm_mon = FieldValue(v.substr(4, 2)) - 1;
    tm.tm_mday = FieldValue(v.substr(6, 2));
    tm.tm_hour = FieldValue(v.substr(8, 2));
    tm.tm_min = FieldValue(v.substr(10, 2));
    tm.tm_sec = 0;
    // Out-of-range fields (month 13, minute 75) are left to mktime to normalise;
    // -1 here can be a real instant, one second before 1970, so it is kept.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

std::string ReadBatchSettings() { return ReadBatchSettings(IniFile::Load(Run().SettingsFile)); }

std::string ReadBatchSettings(const IniFile& ini) {
    ReportOptions& options = Options();
    RunState& run = Run();
    GeneralOptions& general = options.General;

    // A batch run ignores the profile's view and page settings.
    general.FontSize = 10;
    general.SetMargins(MarginRect{720, 720, 720, 720});

    auto text = [&ini](std::string_view key, std::string_view defaultValue) {
        return ini.GetString(kSection, key, defaultValue);
    };
    run.ReportWorkFile = ExpandHome(text("ReportFile", DefaultReportFile()));
    run.BaseDirsList = ExpandHome(text("BaseDirsList", ""));
    const std::string dateFormat = text("DateFormat", "MDY");
    general.DateFormat = dateFormat == "DMY"   ? DateFormat::DMY
                         : dateFormat == "YMD" ? DateFormat::YMD
                                               : DateFormat::MDY;
    general.ExtendedOwnerProcessing = IsYes(text("ExtendedOwnerProcessing", "No"));
    general.ShowRunningTimes = IsYes(text("ShowRunningTimes", "No"));
    general.DontGroupByDirectory = IsYes(text("DontGroupByDirectory", "No"));

    const std::string reportType = text("ReportType", "FL");
    run.ReportKind = ReportKind::FileListing;
    for (const ReportKindRow& row : kReportKinds) {
        if (reportType == row.Code) {
            run.ReportKind = row.Kind;
            break;
        }
    }

    switch (run.ReportKind) {
    case ReportKind::FileListing: ReadFileListing(ini, options.FileListing); break;
    case ReportKind::DirectorySize: ReadDirectorySize(ini, options.DirectorySize); break;
    case ReportKind::LargeFiles: ReadLargeFiles(ini, options.LargeFiles, run.ThousandsSeparator); break;
    case ReportKind::DeletionCandidates:
        ReadDeletionCandidates(ini, options.DeletionCandidates);
        break;
    case ReportKind::TimeRange: ReadTimeRange(ini, options.TimeRange); break;
    }

    // A path cut at 254 characters names another file: the run must not use it.
    for (const std::string& key : {std::string("ReportFile"), std::string("BaseDirsList"),
                                   std::string(BatchCode(run.ReportKind)) + "BaseDirectory"}) {
        if (ini.IsCut(kSection, key)) return "the value of " + key + " is longer than 254 characters";
    }
    return {};
}

}  // namespace quillory
