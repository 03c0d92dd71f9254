// Renders the main window with a report, the Report Selection dialog, the About box,
// the three small option dialogs, the five report options dialogs and the file
// types editor into PNG files, offscreen:
//   QT_QPA_PLATFORM=offscreen quillory_screenshots OUTPUT_DIR
#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <fstream>

#include "core/globals.h"
#include "ui/dialogs/edit_file_types_dlg.h"
#include "ui/dialogs/report_options_dlgs.h"
#include "ui/dialogs/small_option_dialogs.h"
#include "ui/shell/about_dlg.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/quillory_app.h"
#include "ui/shell/report_selection_dlg.h"
#include "ui/shell/report_view.h"

namespace {

bool Save(QWidget* widget, const QDir& out, const QString& name) {
    widget->adjustSize();
    widget->show();
    QCoreApplication::processEvents();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (!widget->grab().save(path)) {
        std::fprintf(stderr, "quillory_screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    widget->hide();
    return true;
}

// A small tree to report on, so the picture shows a real report.
void MakeSampleTree(const QString& root) {
    QDir dir(root);
    dir.mkpath(QStringLiteral("docs/letters"));
    dir.mkpath(QStringLiteral("photos"));
    const char* files[][2] = {{"docs/letters/to-anna.txt", "Dear Anna,\n"},
                              {"docs/notes.txt", "Shopping: bread, apples\n"},
                              {"docs/budget.csv", "month,amount\n1,200\n2,250\n"},
                              {"photos/garden.jpg", "not really a picture, but sized like one"},
                              {"readme.txt", "Sample tree for the screenshots.\n"}};
    for (const auto& file : files) {
        std::ofstream(dir.filePath(QString::fromLatin1(file[0])).toStdString()) << file[1];
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    if (!QDir().mkpath(out.path())) return 2;

    // A private profile, so that pictures do not depend on (or change) the user's.
    QTemporaryDir scratch;
    auto profile = std::make_unique<QSettings>(scratch.filePath(QStringLiteral("profile.conf")), QSettings::IniFormat);
    quillory::ui::CQuilloryApp quillory(std::move(profile));
    quillory::ui::StartOptions options;
    options.SplashEnabled = false;
    options.ShowMainWindow = false;
    options.ExecutableDir = QCoreApplication::applicationDirPath();
    if (!quillory.InitInstance(options)) return 1;

    const QString tree = scratch.filePath(QStringLiteral("tree"));
    MakeSampleTree(tree);
    quillory::FileListingOptions& listing = quillory::Options().FileListing;
    listing.BaseDirectory = tree.toStdString();
    listing.IncludeSubdirectories = true;

    quillory::ui::CMainFrame* frame = quillory.MainFrame();
    frame->resize(1000, 640);
    frame->show();
    QSignalSpy finished(frame, &quillory::ui::CMainFrame::ReportFinished);
    quillory.RunNewReport(quillory::ReportKind::FileListing);
    if (!finished.wait(60000)) return 1;
    if (auto* view = frame->ActiveView()) view->parentWidget()->showMaximized();
    QCoreApplication::processEvents();
    bool ok = true;
    const QString mainPath = out.filePath(QStringLiteral("main-window.png"));
    ok = frame->grab().save(mainPath) && ok;
    std::printf("%s\n", qPrintable(mainPath));

    quillory::ui::CReportSelectionDlg selection(frame);
    ok = Save(&selection, out, QStringLiteral("report-selection")) && ok;
    quillory::ui::CAboutDlg about(frame);
    ok = Save(&about, out, QStringLiteral("about")) && ok;
    quillory::ui::CFontSizeDlg fontSize(quillory.Profile(), frame);
    ok = Save(&fontSize, out, QStringLiteral("font-size")) && ok;
    quillory::ui::CDateFormatDlg dateFormat(quillory.Profile(), frame);
    ok = Save(&dateFormat, out, QStringLiteral("date-format")) && ok;
    quillory::ui::CAdvancedOptionsDlg advanced(quillory.Profile(), frame);
    ok = Save(&advanced, out, QStringLiteral("advanced-options")) && ok;

    // The options dialogs open on the sample tree.
    quillory::Options().SetBaseDirectoryOfAll(tree.toStdString());
    quillory::ui::CFileListingDlg fileListing(quillory.Profile(), frame);
    ok = Save(&fileListing, out, QStringLiteral("file-listing-options")) && ok;
    quillory::ui::CDirectorySizeDlg directorySize(quillory.Profile(), frame);
    ok = Save(&directorySize, out, QStringLiteral("directory-size-options")) && ok;
    quillory::ui::CLargeFilesDlg largeFiles(quillory.Profile(), frame);
    ok = Save(&largeFiles, out, QStringLiteral("large-files-options")) && ok;
    quillory::ui::CDeletionCandidatesDlg deletionCandidates(quillory.Profile(), frame);
    ok = Save(&deletionCandidates, out, QStringLiteral("deletion-candidates-options")) && ok;
    quillory::ui::CTimeRangeDlg timeRange(quillory.Profile(), frame);
    ok = Save(&timeRange, out, QStringLiteral("time-range-options")) && ok;
    quillory::ui::CEditFileTypesDlg fileTypes(quillory.Profile(), frame);
    ok = Save(&fileTypes, out, QStringLiteral("edit-file-types")) && ok;

    // The report is not to be saved: leave without the close question.
    for (auto* view : frame->Views()) view->document()->setModified(false);
    quillory.ExitInstance();
    return ok ? 0 : 1;
}
