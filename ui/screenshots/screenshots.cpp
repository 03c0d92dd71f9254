// Draws the README pictures: the main window with a maximised report of a small demo
// tree, the report options dialogs, the directory tree, the small dialogs and a print
// preview, and some of them again under a dark palette. Run by scripts/screenshots.sh on a private X server with a window manager,
// so that the pictures show the windows' real frames; offscreen it draws the widgets
// alone:
//   quillory_screenshots OUTPUT_DIR
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <fstream>

#include "core/globals.h"
#include "history/history_store.h"
#include "ui/dialogs/directory_tree_ctrl.h"
#include "ui/dialogs/edit_file_types_dlg.h"
#include "ui/dialogs/report_options_dlgs.h"
#include "ui/dialogs/small_option_dialogs.h"
#include "ui/pictures/growth_chart_window.h"
#include "ui/pictures/space_map_view.h"
#include "ui/pictures/space_map_window.h"
#include "ui/shell/about_dlg.h"
#include "ui/shell/dark_palette.h"
#include "ui/common/help_window.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/print_commands.h"
#include "ui/shell/quillory_app.h"
#include "ui/shell/report_selection_dlg.h"
#include "ui/shell/report_view.h"

namespace {

// Lets the window manager place, frame and paint what was just shown.
void Settle(int ms = 400) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// What the screen shows of widget, frame and title bar included; offscreen there is
// no screen to read, and the widget draws itself.
QPixmap Picture(QWidget* widget) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return widget->grab();
    const QRect area = widget->isWindow() ? widget->frameGeometry()
                                          : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    return widget->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
}

bool Write(const QPixmap& picture, const QDir& out, const QString& name) {
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (!picture.save(path)) {
        std::fprintf(stderr, "quillory_screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool Save(QWidget* window, const QDir& out, const QString& name) {
    window->adjustSize();
    window->show();
    Settle();
    const bool written = Write(Picture(window), out, name);
    window->hide();
    return written;
}

// The demo tree the pictures report on: a few folders of a home directory.
void MakeDemoTree(const QString& root) {
    QDir dir(root);
    for (const char* folder : {"Documents/letters", "Documents/taxes", "Music/albums", "Pictures/holidays", "Videos"})
        dir.mkpath(QString::fromLatin1(folder));
    const struct {
        const char* path;
        size_t size;
    } files[] = {{"Documents/letters/to-anna.txt", 1'200},      {"Documents/letters/landlord.odt", 24'576},
                 {"Documents/taxes/2025.pdf", 312'118},         {"Documents/budget.ods", 18'944},
                 {"Documents/notes.txt", 845},                  {"Music/albums/night-drive.flac", 31'457'280},
                 {"Music/albums/night-drive.cue", 1'024},       {"Pictures/holidays/beach.jpg", 3'145'728},
                 {"Pictures/holidays/harbour.jpg", 2'883'584},  {"Pictures/avatar.png", 65'536},
                 {"Videos/garden-party.mp4", 157'286'400},      {"readme.txt", 512}};
    for (const auto& file : files) {
        std::ofstream stream(dir.filePath(QString::fromLatin1(file.path)).toStdString(), std::ios::binary);
        stream << std::string(file.size, 'x');
    }
}

// What a day changes in the demo tree: a film and a new folder of downloads, a
// picture more, the tax folder cleared away.
void ChangeDemoTree(const QString& root) {
    QDir dir(root);
    dir.mkpath(QStringLiteral("Downloads"));
    QDir(dir.filePath(QStringLiteral("Documents/taxes"))).removeRecursively();
    const struct {
        const char* path;
        qint64 size;
    } files[] = {{"Videos/wedding.mp4", 734'003'200},
                 {"Downloads/debian-13.iso", 661'651'456},
                 {"Pictures/holidays/sunset.jpg", 4'194'304}};
    for (const auto& file : files) {
        QFile created(dir.filePath(QString::fromLatin1(file.path)));
        // Sparse: the sizes are what counts.
        if (created.open(QIODevice::WriteOnly)) created.resize(file.size);
    }
}

// Weekly scans before the first real one, made up from it with the folders
// smaller the further back, so that the growth chart has a past to show.
bool AddPastScans(const std::string& history, const std::string& base) {
    quillory::HistoryStore store;
    std::vector<quillory::ScanSummary> scans;
    if (!store.Open(history).empty() || !store.ListScans(scans, base).empty() || scans.empty()) return false;
    quillory::RecordedScan first;
    if (!store.LoadScan(scans.front().Id, first).empty()) return false;
    for (int week = 1; week <= 8; ++week) {
        quillory::RecordedScan past = first;
        past.Summary.Time -= week * 7 * 86400;
        past.Summary.Size = past.Summary.Allocated = 0;
        for (size_t i = 0; i < past.Directories.size(); ++i) {
            quillory::RecordedDirectories::Row& row = past.Directories[i];
            const std::string path = past.Directories.Path(i);
            const double shrink = path.rfind("Videos", 0) == 0 ? 1.0 - 0.1 * week
                                  : path.rfind("Music", 0) == 0 ? 1.0 - 0.05 * week : 1.0;
            row.Size = static_cast<uint64_t>(row.Size * std::max(shrink, 0.1));
            row.Allocated = static_cast<uint64_t>(row.Allocated * std::max(shrink, 0.1));
            past.Summary.Size += row.Size;
            past.Summary.Allocated += row.Allocated;
        }
        if (!store.Record(past).empty()) return false;
    }
    return true;
}

// Makes a report of kind with the current options and shows it maximised.
bool RunReport(quillory::ui::CQuilloryApp& quillory, quillory::ui::CMainFrame* frame, quillory::ReportKind kind) {
    QSignalSpy finished(frame, &quillory::ui::CMainFrame::ReportFinished);
    quillory.RunNewReport(kind);
    if (!finished.wait(60000)) return false;
    if (auto* view = frame->ActiveView()) view->parentWidget()->showMaximized();
    Settle();
    return true;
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

    // The tree and the directory dialogs see only the demo tree, at a short path
    // that reads well in the report's header.
    QDir demo(QDir::temp().filePath(QStringLiteral("quillory-demo")));
    demo.removeRecursively();
    const QString tree = demo.filePath(QStringLiteral("home"));
    MakeDemoTree(tree);
    quillory::ui::CDirectoryTreeCtrl::VolumeSource source;
    source.TopLevel = [tree] {
        return std::vector<quillory::ui::TopLevelVolume>{{tree.toStdString(), quillory::ui::VolumeKind::Fixed}};
    };
    quillory::ui::CDirectoryTreeCtrl::SetDefaultVolumeSource(source);
    quillory::FileListingOptions& listing = quillory::Options().FileListing;
    listing.BaseDirectory = tree.toStdString();
    listing.IncludeSubdirectories = true;

    quillory::ui::CMainFrame* frame = quillory.MainFrame();
    frame->showMaximized();
    Settle(800);
    QSignalSpy finished(frame, &quillory::ui::CMainFrame::ReportFinished);
    quillory.RunNewReport(quillory::ReportKind::FileListing);
    if (!finished.wait(60000)) return 1;
    if (auto* view = frame->ActiveView()) view->parentWidget()->showMaximized();
    Settle();
    bool ok = Write(Picture(frame), out, QStringLiteral("main-window"));

    // The print preview of that report, taken while its dialog is open.
    QTimer::singleShot(1500, frame, [&] {
        if (QWidget* preview = QApplication::activeModalWidget()) {
            ok = Write(Picture(preview), out, QStringLiteral("print-preview")) && ok;
            preview->close();
        }
    });
    quillory.Printing().Preview(frame->ActiveView(), frame);

    quillory::ui::CReportSelectionDlg selection(frame);
    ok = Save(&selection, out, QStringLiteral("report-selection")) && ok;
    quillory::ui::CAboutDlg about(frame);
    ok = Save(&about, out, QStringLiteral("about")) && ok;
    quillory::ui::CFontSizeDlg fontSize(quillory::Options(), quillory.Profile(), frame);
    ok = Save(&fontSize, out, QStringLiteral("font-size")) && ok;
    quillory::ui::CDateFormatDlg dateFormat(quillory::Options(), quillory.Profile(), frame);
    ok = Save(&dateFormat, out, QStringLiteral("date-format")) && ok;
    quillory::ui::CAdvancedOptionsDlg advanced(quillory::Options(), quillory.Profile(), frame);
    ok = Save(&advanced, out, QStringLiteral("advanced-options")) && ok;

    // The options dialogs open on a folder of the demo tree, its branch open.
    quillory::Options().SetBaseDirectoryOfAll((tree + QStringLiteral("/Pictures/holidays")).toStdString());
    quillory::ui::CFileListingDlg fileListing(quillory::Options(), quillory.Profile(), frame);
    fileListing.show();
    Settle();
    ok = Write(Picture(fileListing.Tree()), out, QStringLiteral("directory-tree")) && ok;
    ok = Save(&fileListing, out, QStringLiteral("file-listing-options")) && ok;
    quillory::ui::CDirectorySizeDlg directorySize(quillory::Options(), quillory.Profile(), frame);
    ok = Save(&directorySize, out, QStringLiteral("directory-size-options")) && ok;
    quillory::ui::CLargeFilesDlg largeFiles(quillory::Options(), quillory.Profile(), frame);
    ok = Save(&largeFiles, out, QStringLiteral("large-files-options")) && ok;
    quillory::ui::CDeletionCandidatesDlg deletionCandidates(quillory::Options(), quillory.Profile(), frame);
    ok = Save(&deletionCandidates, out, QStringLiteral("deletion-candidates-options")) && ok;
    quillory::ui::CTimeRangeDlg timeRange(quillory::Options(), quillory.Profile(), frame);
    ok = Save(&timeRange, out, QStringLiteral("time-range-options")) && ok;
    quillory::ui::CEditFileTypesDlg fileTypes(quillory.Profile(), frame);
    ok = Save(&fileTypes, out, QStringLiteral("edit-file-types")) && ok;
    quillory::ui::CGrowthDlg growthDialog(quillory::Options(), quillory.Profile(), frame);
    ok = Save(&growthDialog, out, QStringLiteral("growth-options")) && ok;

    // A Growth report needs an earlier scan: one run, some changes, a second run,
    // with a history of their own.
    quillory::Options().General.HistoryFile = scratch.filePath(QStringLiteral("history.sqlite")).toStdString();
    quillory::GrowthOptions& growth = quillory::Options().Growth;
    growth.BaseDirectory = tree.toStdString();
    growth.OwnerTotals = true;
    ok = RunReport(quillory, frame, quillory::ReportKind::Growth) && ok;
    ChangeDemoTree(tree);
    ok = RunReport(quillory, frame, quillory::ReportKind::Growth) && ok;
    ok = Write(Picture(frame), out, QStringLiteral("growth-report")) && ok;

    // The pictures of that history: the space map of the last scan coloured by
    // growth since the one before, and the growth chart over every scan.
    const quillory::HistoryPlace history{false, quillory::Options().General.HistoryFile};
    ok = AddPastScans(history.Where, tree.toStdString()) && ok;
    quillory::ui::SpaceMapWindow map(history, tree.toStdString(), {}, frame);
    map.resize(1100, 700);
    map.show();
    Settle();
    // The map is drawn on a worker: wait for its picture on a loaded machine.
    for (int i = 0; i < 500 && !map.Map()->PictureIsCurrent(); ++i) Settle(20);
    ok = Write(Picture(&map), out, QStringLiteral("space-map")) && ok;
    map.hide();
    quillory::ui::GrowthChartWindow chart(history, tree.toStdString(), frame);
    chart.resize(1100, 760);
    chart.show();
    Settle(800);
    ok = Write(Picture(&chart), out, QStringLiteral("growth-chart")) && ok;
    chart.hide();

    // The same windows under a dark palette: every text and picture takes its colours
    // from the palette.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(quillory::ui::DarkPalette());
    Settle();
    ok = Write(Picture(frame), out, QStringLiteral("dark-main-window")) && ok;
    quillory::ui::CReportSelectionDlg darkSelection(frame);
    ok = Save(&darkSelection, out, QStringLiteral("dark-report-selection")) && ok;
    quillory::ui::CFileListingDlg darkListing(quillory::Options(), quillory.Profile(), frame);
    ok = Save(&darkListing, out, QStringLiteral("dark-file-listing-options")) && ok;
    quillory::ui::ShowHelpContents();
    QWidget* help = quillory::ui::HelpWindow::Instance();
    Settle();
    ok = Write(Picture(help), out, QStringLiteral("dark-help")) && ok;
    help->close();

    // The report is not to be saved: leave without the close question.
    for (auto* view : frame->Views()) view->document()->setModified(false);
    quillory::ui::CDirectoryTreeCtrl::SetDefaultVolumeSource({});
    quillory.ExitInstance();
    demo.removeRecursively();
    return ok ? 0 : 1;
}
