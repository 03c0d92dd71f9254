/*
 * Moves the program's options between the global options record and a QSettings profile: a General
 * group plus one group per report kind, named by ProfileSection. Each group goes through one
 * routine that serves both loading and saving. A SectionExchange opens the group for its lifetime,
 * and for each key it either writes the field or reads it back, falling back to the value in a
 * freshly built options record. LoadProfile reads every group; each Write function writes a single
 * kind or a single part of General and then syncs. Each value written is also reported as
 * "group/key" to the observer set by SetProfileWriteObserver.
 */
#include "ui/shell/settings_store.h"

#include <cstdlib>
#include <string>

#include "core/globals.h"
#include "core/report_kinds.h"
#include "core/clock.h"

namespace quillory::ui {

namespace {

// A function-local static, so the observer exists before its first use; it stays empty until
// SetProfileWriteObserver sets it, and while empty, writes are reported to no one.
std::function<void(const QString&)>& WriteObserver() {
    static std::function<void(const QString&)> observer;
    return observer;
}

// Reports the full key path, for example "General/Font Size", because group() is still open while
// the value is written.
void NoteWrite(const QSettings& profile, const char* key) {
    if (WriteObserver()) WriteObserver()(profile.group() + QLatin1Char('/') + QString::fromLatin1(key));
}

// One routine per section serves both directions, so that what is loaded and what
// is written can never name different keys or defaults.
class SectionExchange {
public:
    // The group stays open until the destructor runs, so two exchanges alive at the same time
    // would nest one group inside the other.
    SectionExchange(QSettings& profile, const char* section, bool saving)
        : profile_(profile), saving_(saving) {
        profile_.beginGroup(QString::fromLatin1(section));
    }
    ~SectionExchange() { profile_.endGroup(); }

    // Every other kind of value goes through this method or Text, so these two are the only places
    // that write and report a key.
    void Int(const char* key, int32_t& field, int32_t fallback) {
        if (saving_) {
            profile_.setValue(QString::fromLatin1(key), field);
            NoteWrite(profile_, key);
        } else {
            // Taken as stored, without range tests.
            field = profile_.value(QString::fromLatin1(key), fallback).toInt();
        }
    }
    // Flags are stored as 0 or 1; when loading, any nonzero stored number counts as true.
    void Flag(const char* key, bool& field, bool fallback) {
        int32_t value = field ? 1 : 0;
        Int(key, value, fallback ? 1 : 0);
        if (!saving_) field = value != 0;
    }
    // When loading, the stored number is cast to the enum without checking that it names a member.
    template <typename Enum>
    void Number(const char* key, Enum& field, Enum fallback) {
        int32_t value = static_cast<int32_t>(field);
        Int(key, value, static_cast<int32_t>(fallback));
        if (!saving_) field = static_cast<Enum>(value);
    }
    // When saving, the fallback is ignored; when loading, a missing key returns the fallback's
    // text.
    void Text(const char* key, std::string& field, const std::string& fallback) {
        if (saving_) {
            profile_.setValue(QString::fromLatin1(key), QString::fromStdString(field));
            NoteWrite(profile_, key);
        } else {
            field = profile_.value(QString::fromLatin1(key), QString::fromStdString(fallback))
                        .toString()
                        .toStdString();
        }
    }
    bool Saving() const { return saving_; }

private:
    QSettings& profile_;
    bool saving_;
};

// The output and listing keys, in the order the dialogs write them. Which keys a
// section has differs per kind; the defaults are those of a fresh options record.
struct KindKeys {
    // Every key is exchanged by default; a kind lists only the keys it lacks, as in {.Directories
    // = false}.
    bool Subfolders = true;
    bool HiddenAndSystem = true;
    bool Directories = true;
    bool Attributes = true;
    bool SortOrder = true;
};

// The order of the calls is the order in which keys are written. The caller's KindKeys decides
// which of the optional keys this section has at all.
void ExchangeCommonInts(SectionExchange& x, CommonReportOptions& o, const CommonReportOptions& d, KindKeys keys) {
    x.Number("Report Format", o.ReportFormat, d.ReportFormat);
    if (keys.Subfolders) x.Flag("Include Subfolders", o.IncludeSubdirectories, d.IncludeSubdirectories);
    if (keys.HiddenAndSystem) {
        x.Flag("Show Hidden", o.ShowHidden, d.ShowHidden);
        x.Flag("Show System", o.ShowSystem, d.ShowSystem);
    }
    if (keys.Directories) x.Flag("Show Directories", o.ShowDirectories, d.ShowDirectories);
    x.Flag("Output Name", o.OutputName, d.OutputName);
    x.Flag("Output Date", o.OutputDateModified, d.OutputDateModified);
    x.Flag("Output Size", o.OutputSize, d.OutputSize);
    if (keys.Attributes) x.Flag("Output Attrib", o.OutputAttributes, d.OutputAttributes);
    x.Flag("Output Created", o.OutputDateCreated, d.OutputDateCreated);
    x.Flag("Output Accessed", o.OutputDateAccessed, d.OutputDateAccessed);
    x.Flag("Output CompSize", o.OutputCompressedSize, d.OutputCompressedSize);
    x.Flag("Output CompRatio", o.OutputCompressionRatio, d.OutputCompressionRatio);
    x.Flag("Output Owner", o.OutputOwner, d.OutputOwner);
    x.Flag("Output Computer", o.OutputComputerName, d.OutputComputerName);
    x.Flag("Output Seq Number", o.OutputSequenceNo, d.OutputSequenceNo);
    x.Number("Sort By", o.SortBy, d.SortBy);
    if (keys.SortOrder) x.Number("Sort Order", o.SortOrder, d.SortOrder);
}

void ExchangeBaseDirectory(SectionExchange& x, CommonReportOptions& o) {
    x.Text("Current Directory", o.BaseDirectory, kDefaultBaseDirectory);
}

// FileListing and TimeRange pass {} and exchange every common key.
void ExchangeFileListing(QSettings& profile, bool saving) {
    SectionExchange x(profile, ProfileSection(ReportKind::FileListing), saving);
    FileListingOptions& o = Options().FileListing;
    const FileListingOptions d;
    ExchangeCommonInts(x, o, d, {});
    ExchangeBaseDirectory(x, o);
    x.Text("Filetype Selected", o.FileType, d.FileType);
    // The file types list has its own editor and is written only by it.
    if (!saving) x.Text("Filetypes", o.Filetypes, d.Filetypes);
}

// This section does not use ExchangeCommonInts: it has its own set of keys, including a file
// count, percentages and a report type.
void ExchangeDirectorySize(QSettings& profile, bool saving) {
    SectionExchange x(profile, ProfileSection(ReportKind::DirectorySize), saving);
    DirectorySizeOptions& o = Options().DirectorySize;
    const DirectorySizeOptions d;
    x.Number("Report Format", o.ReportFormat, d.ReportFormat);
    x.Flag("Output Name", o.OutputName, d.OutputName);
    x.Flag("Output FileCount", o.OutputFileCount, d.OutputFileCount);
    // This section keeps its modified-date flag under its own key.
    x.Flag("Output Updated", o.OutputDateModified, d.OutputDateModified);
    x.Flag("Output Size", o.OutputSize, d.OutputSize);
    x.Flag("Output Created", o.OutputDateCreated, d.OutputDateCreated);
    x.Flag("Output Accessed", o.OutputDateAccessed, d.OutputDateAccessed);
    x.Flag("Output CompSize", o.OutputCompressedSize, d.OutputCompressedSize);
    x.Flag("Output CompRatio", o.OutputCompressionRatio, d.OutputCompressionRatio);
    x.Flag("Output Owner", o.OutputOwner, d.OutputOwner);
    x.Flag("Output Computer", o.OutputComputerName, d.OutputComputerName);
    x.Flag("Output Percentages", o.OutputPercentages, d.OutputPercentages);
    x.Flag("Output Seq Number", o.OutputSequenceNo, d.OutputSequenceNo);
    x.Number("Sort By", o.SortBy, d.SortBy);
    x.Number("Report Type", o.ReportType, d.ReportType);
    ExchangeBaseDirectory(x, o);
}

void ExchangeLargeFiles(QSettings& profile, bool saving) {
    SectionExchange x(profile, ProfileSection(ReportKind::LargeFiles), saving);
    LargeFilesOptions& o = Options().LargeFiles;
    const LargeFilesOptions d;
    // The section has no Show Directories key.
    ExchangeCommonInts(x, o, d, {.Directories = false});
    x.Text("File Size", o.FileSize, d.FileSize);
    ExchangeBaseDirectory(x, o);
}

void ExchangeDeletionCandidates(QSettings& profile, bool saving) {
    SectionExchange x(profile, ProfileSection(ReportKind::DeletionCandidates), saving);
    DeletionCandidatesOptions& o = Options().DeletionCandidates;
    const DeletionCandidatesOptions d;
    // The section has neither the Show Hidden and Show System keys nor Show Directories.
    ExchangeCommonInts(x, o, d, {.HiddenAndSystem = false, .Directories = false});
    x.Flag("Check Tmp", o.Tmp, d.Tmp);
    x.Flag("Check Tilde", o.Tilde, d.Tilde);
    x.Flag("Check Gid", o.Gid, d.Gid);
    x.Flag("Check Fts", o.Fts, d.Fts);
    x.Flag("Check Bak", o.Bak, d.Bak);
    x.Flag("Check Zip", o.Zip, d.Zip);
    ExchangeBaseDirectory(x, o);
}

// Dates are stored as the decimal text of their seconds since 1970; an empty text
// means "not chosen yet" and gives a range around the current time.
void ExchangeDate(SectionExchange& x, const char* key, int64_t& field, int64_t whenEmpty) {
    // When saving, the number is written as decimal text. When loading, this text is overwritten
    // by the stored text, or by "" when the key is missing.
    std::string text = std::to_string(field);
    x.Text(key, text, "");
    if (x.Saving()) return;
    // Text that does not start with a number gives 0 from strtoll. A missing key instead gives
    // whenEmpty.
    field = text.empty() ? whenEmpty : std::strtoll(text.c_str(), nullptr, 10);
}

void ExchangeTimeRange(QSettings& profile, bool saving) {
    SectionExchange x(profile, ProfileSection(ReportKind::TimeRange), saving);
    TimeRangeOptions& o = Options().TimeRange;
    const TimeRangeOptions d;
    ExchangeCommonInts(x, o, d, {});
    x.Number("Date Type", o.DateType, d.DateType);
    // Read once, so that the two defaults below describe the same moment: with both keys missing,
    // From is now minus 3600 and To is now, a range of one hour. The value is also computed when
    // saving, where it goes unused.
    const int64_t now = CurrentTime();
    ExchangeDate(x, "Date From", o.DateFrom, now - 3600);
    ExchangeDate(x, "Date To", o.DateTo, now);
    ExchangeBaseDirectory(x, o);
}

// A kind with no case here is neither loaded nor written.
void ExchangeKind(QSettings& profile, ReportKind kind, bool saving) {
    switch (kind) {
    case ReportKind::FileListing: ExchangeFileListing(profile, saving); break;
    case ReportKind::DirectorySize: ExchangeDirectorySize(profile, saving); break;
    case ReportKind::LargeFiles: ExchangeLargeFiles(profile, saving); break;
    case ReportKind::DeletionCandidates: ExchangeDeletionCandidates(profile, saving); break;
    case ReportKind::TimeRange: ExchangeTimeRange(profile, saving); break;
    }
}

void ExchangeFontSize(SectionExchange& x, GeneralOptions& g, const GeneralOptions& d) {
    x.Int("Font Size", g.FontSize, d.FontSize);
}
void ExchangeDateFormat(SectionExchange& x, GeneralOptions& g, const GeneralOptions& d) {
    x.Number("Date Format", g.DateFormat, d.DateFormat);
}
void ExchangeAdvanced(SectionExchange& x, GeneralOptions& g, const GeneralOptions& d) {
    x.Flag("Extended Owner Processing", g.ExtendedOwnerProcessing, d.ExtendedOwnerProcessing);
    x.Flag("Output Stats", g.ShowRunningTimes, d.ShowRunningTimes);
    x.Flag("No Grouping", g.DontGroupByDirectory, d.DontGroupByDirectory);
}
void ExchangeMargins(SectionExchange& x, GeneralOptions& g, const GeneralOptions& d) {
    x.Int("Left Margin", g.LeftMargin, d.LeftMargin);
    x.Int("Top Margin", g.TopMargin, d.TopMargin);
    x.Int("Right Margin", g.RightMargin, d.RightMargin);
    x.Int("Bottom Margin", g.BottomMargin, d.BottomMargin);
}

// Writes only the keys of the given part of General, so saving one setting does not rewrite the
// others.
template <typename Part>
void WriteGeneral(QSettings& profile, Part part) {
    SectionExchange x(profile, kGeneralSection, true);
    part(x, Options().General, GeneralOptions{});
    profile.sync();
}

}  // namespace

const char* ProfileSection(ReportKind kind) { return KindRow(kind).Name; }

void LoadProfile(QSettings& profile) {
    {
        // The inner block ends the General group before the kind groups are opened; without it,
        // every kind's group would be nested under General.
        SectionExchange x(profile, kGeneralSection, false);
        GeneralOptions& g = Options().General;
        const GeneralOptions d;
        ExchangeFontSize(x, g, d);
        ExchangeMargins(x, g, d);
        ExchangeDateFormat(x, g, d);
        ExchangeAdvanced(x, g, d);
    }
    // Notes are cleared after each kind is loaded, so values left over from an earlier run never
    // reach a report.
    for (const ReportKindRow& row : kReportKinds) {
        const ReportKind kind = row.Kind;
        ExchangeKind(profile, kind, false);
        // Only a batch settings file carries notes.
        Options().Common(kind).Notes.clear();
    }
}

// Reads the key by its full path, so the caller must not have a group open. A key that is missing
// and one that is stored as NotChosen both count as no choice.
bool ProfileHasDateFormat(QSettings& profile) {
    const QVariant stored = profile.value(QStringLiteral("General/Date Format"));
    return stored.isValid() && stored.toInt() != static_cast<int>(DateFormat::NotChosen);
}

// Writes only when the profile held no choice and the in-memory format is already chosen. The
// return value tells the caller whether a write happened.
bool WriteSettledDateFormat(QSettings& profile, bool profileHadChoice) {
    if (profileHadChoice || Options().General.DateFormat == DateFormat::NotChosen) return false;
    WriteDateFormatProfile(profile);
    return true;
}

// The group opened by ExchangeKind is closed again before the sync.
void WriteKindProfile(QSettings& profile, ReportKind kind) {
    ExchangeKind(profile, kind, true);
    profile.sync();
}

void WriteFiletypesProfile(QSettings& profile) {
    SectionExchange x(profile, ProfileSection(ReportKind::FileListing), true);
    std::string& list = Options().FileListing.Filetypes;
    // The list is its own fallback, which is never read because this exchange only saves. This is
    // the only place where the Filetypes key is written.
    x.Text("Filetypes", list, list);
    profile.sync();
}

// Replaces any earlier observer; passing an empty function turns reporting off.
void SetProfileWriteObserver(std::function<void(const QString& key)> observer) {
    WriteObserver() = std::move(observer);
}

// Each of these writes one part of General and then syncs; the group is closed when WriteGeneral
// returns.
void WriteFontSizeProfile(QSettings& profile) { WriteGeneral(profile, ExchangeFontSize); }
void WriteDateFormatProfile(QSettings& profile) { WriteGeneral(profile, ExchangeDateFormat); }
void WriteAdvancedProfile(QSettings& profile) { WriteGeneral(profile, ExchangeAdvanced); }
void WriteMarginsProfile(QSettings& profile) { WriteGeneral(profile, ExchangeMargins); }

}  // namespace quillory::ui
