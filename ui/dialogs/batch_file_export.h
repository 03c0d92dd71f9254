// "Save as Batch File...": the options a dialog shows, written as a settings file
// that `quillory -run` turns into the same report.
#pragma once

#include <QString>

#include "core/report_options.h"

class QWidget;

namespace quillory::ui {

// The report file a saved settings file names: the settings file with ".txt" in
// place of its extension, in the same folder ("nightly.ini" gives "nightly.txt";
// "jobs.txt" gives "jobs-report.txt", never the settings file itself).
QString BatchReportFileFor(const QString& settingsPath);

// Writes the settings file of kind with options; on failure returns false and
// the reason, ready for a message, in error. Nothing is written when a value
// cannot be kept by a settings file.
bool WriteBatchFile(const QString& path, ReportKind kind, const ReportOptions& options, QString* error);

// Asks where to save, writes the file and tells a failure in a message box.
// Returns the path written, or empty when cancelled or failed.
QString SaveAsBatchFile(QWidget* parent, ReportKind kind, const ReportOptions& options);

}  // namespace quillory::ui
