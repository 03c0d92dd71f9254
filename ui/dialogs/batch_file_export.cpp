/*
 * Writes a dialog's options as a batch settings file. SaveAsBatchFile asks for a path with a save
 * dialog that suggests a name built from the kind, then hands it to WriteBatchFile. WriteBatchFile
 * derives the report file from that path with BatchReportFileFor, asks BatchSettingsProblem
 * whether the options can be kept, and only then writes BatchSettingsText. A failure comes back as
 * text, which SaveAsBatchFile shows in a warning; a success is confirmed with the command line
 * that runs the file.
 */
#include "ui/dialogs/batch_file_export.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

#include "batch/settings_writer.h"
#include "core/report_kinds.h"

namespace quillory::ui {

namespace {

// "large-files.ini" for the Large Files kind: a name that says what it runs.
QString DefaultFileName(ReportKind kind) {
    QString title = QString::fromLatin1(KindRow(kind).Name);
    return title.toLower().replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".ini");
}

}  // namespace

QString BatchReportFileFor(const QString& settingsPath) {
    const QFileInfo settings(settingsPath);
    const QDir dir = settings.absoluteDir();
    // completeBaseName drops only the last suffix, so "a.b.ini" gives "a.b.txt".
    QString report = dir.filePath(settings.completeBaseName() + QStringLiteral(".txt"));
    // Absolute paths are compared so that a relative or oddly spelled path still cannot make the
    // report overwrite its own settings file.
    if (QFileInfo(report).absoluteFilePath() == settings.absoluteFilePath())
        report = dir.filePath(settings.completeBaseName() + QStringLiteral("-report.txt"));
    return QDir::cleanPath(report);
}

bool WriteBatchFile(const QString& path, ReportKind kind, const ReportOptions& options, QString* error) {
    // File names are bytes on Linux; the options hold them the same way.
    const std::string reportFile = QFile::encodeName(BatchReportFileFor(path)).toStdString();
    // The check comes before any write, so refused options leave an existing file at path as it
    // was.
    const std::string problem = BatchSettingsProblem(kind, options, reportFile);
    if (!problem.empty()) {
        *error = QString::fromLocal8Bit(problem.c_str());
        return false;
    }
    const std::string text = BatchSettingsText(kind, options, reportFile);
    // Written whole or not at all: a half-written file would run with defaults.
    QSaveFile file(path);
    // A short write counts as a failure too; without commit the temporary file is thrown away and
    // the target is not replaced.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QString SaveAsBatchFile(QWidget* parent, ReportKind kind, const ReportOptions& options) {
    QFileDialog chooser(parent, QObject::tr("Save as Batch File"), QDir::homePath(),
                        QObject::tr("Settings Files (*.ini);;All Files (*)"));
    chooser.setObjectName(QStringLiteral("SaveBatchFileDialog"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setDefaultSuffix(QStringLiteral("ini"));
    chooser.selectFile(DefaultFileName(kind));
    // Cancelling, or accepting with no file chosen, returns an empty path and shows no message.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return {};
    const QString path = chooser.selectedFiles().constFirst();
    QString error;
    if (!WriteBatchFile(path, kind, options, &error)) {
        QMessageBox::warning(parent, QObject::tr("Save as Batch File"),
                             QObject::tr("The batch file %1 was not saved.\n\n%2").arg(QDir::toNativeSeparators(path), error));
        return {};
    }
    QMessageBox saved(QMessageBox::Information, QObject::tr("Save as Batch File"),
                      QObject::tr("The batch file was saved as %1.").arg(QDir::toNativeSeparators(path)),
                      QMessageBox::Ok, parent);
    saved.setObjectName(QStringLiteral("BatchFileSaved"));
    // The command line and the report path are shown side by side, so the user sees where a later
    // run will write.
    saved.setInformativeText(QObject::tr("\"quillory -run %1\" writes this report to %2.")
                                 .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(BatchReportFileFor(path))));
    saved.exec();
    return path;
}

}  // namespace quillory::ui
