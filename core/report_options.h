// The options of every report kind, process-wide. A scanner and a writer read the
// live record of the current kind; nothing is copied per report.
#pragma once

#include <cstdint>
#include <string>

namespace quillory {

enum class ReportKind : int32_t {
    FileListing = 0,
    DirectorySize = 1,
    LargeFiles = 2,
    DeletionCandidates = 3,
    TimeRange = 4,
    Growth = 5,
};

// Stored as plain 32-bit numbers (profile, settings file); out-of-range values are
// kept as they are and every reader falls back the documented way.
enum class SortKey : int32_t {
    Name = 0,
    Type = 1,
    DateModified = 2,
    Size = 3,
    DateCreated = 4,
    DateAccessed = 5,
    Owner = 6,
    NotSorted = 7,
};

enum class DirectorySortKey : int32_t { Name = 0, NotSorted = 1 };
enum class SortOrder : int32_t { Ascending = 0, Descending = 1 };
// The forms a report is written in; core/report_formats.h describes each.
enum class ReportFormat : int32_t { Regular = 0, TabDelimited = 1, JsonLines = 2, Prometheus = 3, NcduExport = 4, Html = 5 };
enum class DateFormat : int32_t { MDY = 0, DMY = 1, YMD = 2, NotChosen = 9 };
enum class DateType : int32_t { Modified = 0, Accessed = 1, Created = 2 };
enum class DirectoryReportType : int32_t { Summary = 0, Detailed = 1 };
enum class GrowthCompare : int32_t { PreviousScan = 0, LastScanBefore = 1 };
enum class GrowthSortKey : int32_t { Change = 0, Path = 1, Size = 2 };
// How the space of a file with several names (hard links) counts in totals.
enum class HardLinkCount : int32_t { Once = 0, Each = 1 };
// Which figure of a directory a Growth report shows: its subtree, or its own files.
enum class GrowthFigure : int32_t { Subtree = 0, Direct = 1 };

// The columns a user picks for a report, each kept in a flag of the kind's record
// (core/output_fields.h describes each); the values are the dialogs' ids of their boxes.
enum class OutputField : int32_t {
    Name,
    FileCount,
    DateModified,
    Size,
    Percentages,
    Attributes,
    DateCreated,
    DateAccessed,
    Owner,
    ComputerName,
    SequenceNo,
    CompressedSize,
    CompressionRatio,
};

inline constexpr const char* kDefaultBaseDirectory = "/";
inline constexpr const char* kDefaultFileType = "All files (*.*)";
inline constexpr const char* kDefaultFiletypes =
    "All files,*;Batch files,bat;Data files,dat;DLL files,dll;Document files,doc;"
    "Executable files,exe;INI files,ini;Log files,log;Project files,mpp;"
    "PowerPoint files,ppt;Registration files,reg;System files,sys;Text files,txt;"
    "Excel files,xls;";

// Fields every kind's record has (a kind without a field simply never reads it).
struct CommonReportOptions {
    std::string BaseDirectory = kDefaultBaseDirectory;
    std::string Notes;
    bool IncludeSubdirectories = false;
    bool ShowHidden = false;
    bool ShowSystem = false;
    bool ShowDirectories = false;
    bool OutputName = true;
    bool OutputDateModified = true;
    bool OutputSize = true;
    bool OutputAttributes = true;
    bool OutputDateCreated = false;
    bool OutputDateAccessed = false;
    bool OutputCompressedSize = false;
    bool OutputCompressionRatio = false;
    bool OutputOwner = false;
    bool OutputComputerName = false;
    bool OutputSequenceNo = false;
    // Directory Size and Growth: after the directory lines, files and size per owner.
    bool OwnerTotals = false;
    quillory::ReportFormat ReportFormat = quillory::ReportFormat::Regular;
    quillory::SortKey SortBy = quillory::SortKey::Name;
    quillory::SortOrder SortOrder = quillory::SortOrder::Ascending;
};

struct FileListingOptions : CommonReportOptions {
    std::string FileType = kDefaultFileType;
    std::string Filetypes = kDefaultFiletypes;
};

struct DirectorySizeOptions : CommonReportOptions {
    DirectorySizeOptions() { OutputDateModified = false; }
    quillory::DirectoryReportType ReportType = quillory::DirectoryReportType::Summary;
    // Directory Size sorts by path or not at all; this hides the file-report key.
    quillory::DirectorySortKey SortBy = quillory::DirectorySortKey::Name;
    bool OutputFileCount = true;
    bool OutputPercentages = false;
    // Prometheus form: directories deeper than this below the base get no series, so
    // that a large tree does not flood the monitoring with one series per directory.
    int32_t MetricsDepth = 2;
};

struct LargeFilesOptions : CommonReportOptions {
    std::string FileSize = "5,000,000";
    uint64_t FileSizeBytes = 0;
};

struct DeletionCandidatesOptions : CommonReportOptions {
    bool Tmp = true;
    bool Tilde = true;
    bool Gid = true;
    bool Fts = true;
    bool Bak = true;
    bool Zip = true;
};

struct TimeRangeOptions : CommonReportOptions {
    quillory::DateType DateType = quillory::DateType::Modified;
    int64_t DateFrom = 0;  // seconds since 1970, local calendar time when shown
    int64_t DateTo = 0;
};

// Page margins in twips (1/1440 inch).
struct MarginRect {
    int32_t Left = 720;
    int32_t Top = 720;
    int32_t Right = 720;
    int32_t Bottom = 720;
};

// What changed since an earlier scan of the same base directory, from the history.
struct GrowthOptions : CommonReportOptions {
    GrowthOptions() { OutputDateModified = false; }
    GrowthCompare CompareWith = GrowthCompare::PreviousScan;
    int64_t CompareBefore = 0;  // LastScanBefore: seconds since 1970
    // Directories are shown when their size changed by at least MinChangeBytes or by
    // at least MinChangeHundredths; a limit of 0 is not set. MinChange is the bytes as
    // typed ("10 GB").
    std::string MinChange;
    uint64_t MinChangeBytes = 0;
    int64_t MinChangeHundredths = 0;  // of a percent: 1250 is 12.5%
    bool ShowLargeFiles = true;
    GrowthSortKey SortBy = GrowthSortKey::Change;
    // A directory's figures: its whole subtree, or the files directly in it.
    GrowthFigure Figure = GrowthFigure::Subtree;
    // The host whose scans are compared with; empty: this one.
    std::string CompareHost;
    // A Fleet summary of these hosts from the history instead of a comparison of the
    // base: "*" for every host, or names separated by commas; empty: none.
    std::string Hosts;
    // A batch run exits with status 3 when the total grew by more than FailAbove
    // bytes (as typed: FailAboveText); 0: never.
    std::string FailAboveText;
    uint64_t FailAbove = 0;
};

struct GeneralOptions {
    int32_t FontSize = 10;
    quillory::DateFormat DateFormat = quillory::DateFormat::NotChosen;
    bool ExtendedOwnerProcessing = false;
    bool ShowRunningTimes = false;
    bool DontGroupByDirectory = false;
    // The history of Directory Size and Growth scans; empty: the default place.
    std::string HistoryFile;
    // A PostgreSQL database that keeps the history instead (a libpq connection string
    // or URI); empty: the file.
    std::string HistoryDatabase;
    bool RecordHistory = true;
    // Threads reading the tree: 0 for four per core the process may use, 1 for the walk alone.
    int32_t WalkThreads = 0;
    // A file with several names counts its space at the first name the walk meets
    // (as du does), or at every name.
    HardLinkCount CountHardLinks = HardLinkCount::Once;
    // The walk does not enter other file systems mounted below the base (du -x).
    bool StayOnFileSystem = false;
    int32_t LeftMargin = 720;
    int32_t TopMargin = 720;
    int32_t RightMargin = 720;
    int32_t BottomMargin = 720;

    // The four margins above, the one place that holds them, as a rectangle.
    MarginRect Margins() const { return {LeftMargin, TopMargin, RightMargin, BottomMargin}; }
    void SetMargins(const MarginRect& m) {
        LeftMargin = m.Left;
        TopMargin = m.Top;
        RightMargin = m.Right;
        BottomMargin = m.Bottom;
    }
};

struct ReportOptions {
    FileListingOptions FileListing;
    DirectorySizeOptions DirectorySize;
    LargeFilesOptions LargeFiles;
    DeletionCandidatesOptions DeletionCandidates;
    TimeRangeOptions TimeRange;
    GrowthOptions Growth;
    GeneralOptions General;

    // The record whose common fields the current report uses.
    CommonReportOptions& Common(ReportKind kind);
    // Every record's BaseDirectory, as one line of a base-directory list sets it.
    void SetBaseDirectoryOfAll(const std::string& dir);
};

// Label of a kind, as report titles and new-report commands name it.
const char* ReportTitle(ReportKind kind);
// "FL", "DS", "LF", "DC", "TR", "GR".
const char* BatchCode(ReportKind kind);

}  // namespace quillory
