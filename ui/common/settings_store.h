// The per-user profile (QSettings "Velmora"/"Quillory"): read whole once at start-up,
// written key by key when a dialog's OK is accepted. Batch runs never touch it.
#pragma once

#include <QSettings>
#include <functional>

#include "core/report_options.h"

namespace quillory::ui {

// Section names, as the profile's groups.
inline constexpr const char* kGeneralSection = "General";
const char* ProfileSection(ReportKind kind);

// Reads every key of every section into Options(); a missing key gives its default.
// The Notes fields are emptied, and empty Time Range dates become the last hour.
void LoadProfile(QSettings& profile);

// Writes "General" / "Date Format" when the profile had none (or the "not chosen"
// value), after the locale settled it in memory; returns whether it wrote.
bool WriteSettledDateFormat(QSettings& profile, bool profileHadChoice);
// True when the profile holds a date format the user (or an earlier start) chose.
bool ProfileHasDateFormat(QSettings& profile);

// The keys an options dialog writes on OK, from the values in options.
// File Listing writes every key of its section but "Filetypes".
void WriteKindProfile(QSettings& profile, const ReportOptions& options, ReportKind kind);
void WriteFiletypesProfile(QSettings& profile);
void WriteFontSizeProfile(QSettings& profile, const ReportOptions& options);
void WriteDateFormatProfile(QSettings& profile, const ReportOptions& options);
void WriteAdvancedProfile(QSettings& profile, const ReportOptions& options);
// The general walk choices every options dialog shows.
void WriteWalkProfile(QSettings& profile, const ReportOptions& options);
void WriteMarginsProfile(QSettings& profile);

// Called with "Section/Key" for every key written, in order (tests watch the order,
// which the INI file itself does not keep). An empty function stops the calls.
void SetProfileWriteObserver(std::function<void(const QString& key)> observer);

}  // namespace quillory::ui
