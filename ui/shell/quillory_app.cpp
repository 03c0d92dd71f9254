/*
 * Starts and ends the interactive program and carries its program-wide commands. RunInteractive
 * makes the application and hands a file to an already running instance, or else listens for later
 * ones. It then builds CQuilloryApp, whose InitInstance loads the profile and recent files, finds
 * the data directory, creates the work file, sets the paper width and builds the main frame with
 * its commands before a timer shows it. File New, new-report and Page Setup do nothing while a
 * report runs. ExitInstance removes the work file and saves the recent list after a failed start
 * as after a normal run.
 */
#include "ui/shell/quillory_app.h"

#include <system_error>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPageSize>
#include <QPrinterInfo>
#include <QTimer>
#include <QUrl>
#include <QWhatsThis>
#include <cmath>
#include <cstdio>

#include "batch/start_up.h"
#include "core/globals.h"
#include "platform/temp_file.h"
#include "report/report_output.h"
#include "ui/dialogs/file_types.h"
#include "ui/dialogs/report_options_dlgs.h"
#include "ui/dialogs/small_option_dialogs.h"
#include "ui/shell/about_dlg.h"
#include "ui/common/help_window.h"
#include "ui/shell/main_frame.h"
#include "ui/common/pictures.h"
#include "ui/shell/print_commands.h"
#include "ui/shell/report_selection_dlg.h"
#include "ui/shell/report_view.h"
#include "ui/common/settings_store.h"
#include "ui/shell/single_instance.h"
#include "ui/shell/splash_window.h"

#ifndef QUILLORY_HOME_PAGE
// The address the Web Page command opens; a build may define its own.
#define QUILLORY_HOME_PAGE "https://quillory.example.org/"
#endif

// Resources of a static library are registered by hand, outside any namespace.
static void InitHelpResources() { Q_INIT_RESOURCE(help); }

namespace quillory::ui {

namespace {

constexpr int kTwipsPerInch = 1440;

// Reports are laid out for the default printer's paper, or Letter without one.
int32_t DefaultPaperWidth() {
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // Letter is 8.5 inches, and 8.5 × 1440 = 12240 twips; this width is used with no default
    // printer and with one whose paper size is invalid.
    if (printer.isNull()) return 12240;
    const QPageSize size = printer.defaultPageSize();
    if (!size.isValid()) return 12240;
    // The width in inches is scaled to twips and rounded to nearest, so Letter's 8.5 inches give
    // 12240.
    return static_cast<int32_t>(std::lround(size.size(QPageSize::Inch).width() * kTwipsPerInch));
}

}  // namespace

// printing_ takes a reference to *profile_, which works because profile_ is declared, and so
// initialised, before printing_.
CQuilloryApp::CQuilloryApp(std::unique_ptr<QSettings> profile)
    : profile_(std::move(profile)),
      printing_(std::make_unique<PrintCommands>(*profile_)),
      workFile_(std::make_unique<PrivateWorkFile>()) {
    InitHelpResources();
}

CQuilloryApp::~CQuilloryApp() = default;

QString CQuilloryApp::FindInstallPath(const QString& executableDir) {
    const QDir dir(executableDir);
    // The installed layout beside bin is tried before the build-tree one; the first existing
    // directory wins, and when neither exists the result is an empty string.
    for (const QString& candidate : {QStringLiteral("../share/quillory"), QStringLiteral("share/quillory")}) {
        const QString path = QDir::cleanPath(dir.absoluteFilePath(candidate));
        if (QFileInfo(path).isDir()) return path;
    }
    return {};
}

bool CQuilloryApp::InitInstance(const StartOptions& options) {
    RunState& run = Run();
    CSplashWindow::EnableSplashScreen(options.SplashEnabled);
    bool profileHadDateFormat = false;
    // The date-format check comes before LoadProfile in the callback, and its answer goes to
    // WriteSettledDateFormat below.
    StartUp(false, options.FileToOpen.toStdString(), [&](ReportContext&) {
        recent_.Load(*profile_);
        profileHadDateFormat = ProfileHasDateFormat(*profile_);
        LoadProfile(*profile_);
        return true;
    });
    const QString executableDir =
        options.ExecutableDir.isEmpty() ? QCoreApplication::applicationDirPath() : options.ExecutableDir;
    run.InstallPath = FindInstallPath(executableDir).toStdString();
    // A missing data directory only warns; the start goes on with an empty InstallPath.
    if (run.InstallPath.empty()) {
        QMessageBox::warning(nullptr, QStringLiteral("Quillory"),
                             QStringLiteral("The Quillory install path is missing: %1 was not found.")
                                 .arg(QDir::cleanPath(QDir(executableDir).absoluteFilePath(QStringLiteral("../share/quillory")))));
    }

    // Parsed after the profile load above, from the listing options in memory.
    ParseFileTypes(Options().FileListing.Filetypes, FileTypes());
    // Create returns a number read in the generic category, where zero means success; a nonzero
    // value ends the start, and RunInteractive then calls ExitInstance.
    if (const std::error_code error(workFile_->Create(), std::generic_category()); error) {
        QMessageBox::critical(nullptr, QStringLiteral("Quillory"),
                              QStringLiteral("Quillory cannot create its work file: %1.")
                                  .arg(QString::fromLocal8Bit(error.message().c_str())));
        return false;
    }
    run.ReportWorkFile = workFile_->Path();
    // Set as it is after each finished report, so the first report starts its header anew.
    run.TabHeaderPending = true;

    WriteSettledDateFormat(*profile_, profileHadDateFormat);
    // Reports are wrapped for this width until Page Setup picks a paper.
    run.PaperWidth = DefaultPaperWidth();

    AppCommands commands;
    commands.FileNew = [this] { OnFileNew(); };
    commands.NewReport = [this](ReportKind kind) { OnNewReport(kind); };
    commands.FileOpen = [this] { OnFileOpen(); };
    commands.OpenRecent = [this](const QString& path) { OpenDocumentFile(path); };
    commands.Escape = [this] { OnEscape(); };
    commands.FontSize = [this] { OnFontSize(); };
    commands.DateFormat = [this] { OnDateFormat(); };
    commands.Advanced = [this] { OnAdvancedOptions(); };
    // Page Setup is ignored while a report runs; Print and Print Preview pass the active view,
    // which may be none, and PrintCommands then does nothing.
    commands.PageSetup = [this] {
        if (!frame_->ReportRunning()) printing_->PageSetup(frame_.get());
    };
    commands.Print = [this] { printing_->Print(frame_->ActiveView(), frame_.get()); };
    commands.PrintPreview = [this] { printing_->Preview(frame_->ActiveView(), frame_.get()); };
    commands.HelpOverview = [] { ShowHelpTopic(kHelpOverview); };
    commands.HelpTopics = [] { ShowHelpContents(); };
    commands.HelpIndex = [] { ShowHelpContents(); };
    commands.Help = [] { ShowHelpContents(); };
    commands.ContextHelp = [] { QWhatsThis::enterWhatsThisMode(); };
    commands.TechnicalSupport = [] { ShowHelpTopic(kHelpTechnicalSupport); };
    commands.Readme = [this] { OnReadme(); };
    commands.WebPage = [this] { OnWebPage(); };
    commands.About = [this] { OnAbout(); };
    // The frame is built only now, once every command above is set, and it is also given the
    // recent list.
    frame_ = std::make_unique<CMainFrame>(std::move(commands), recent_);
    CSplashWindow::ShowSplashScreen(frame_.get());

    const bool openedFileAtStart = !options.FileToOpen.isEmpty();
    // A named file that fails to open ends the start with false.
    if (openedFileAtStart && !OpenDocumentFile(options.FileToOpen)) return false;

    run.ReportKind = ReportKind::FileListing;
    if (options.ShowMainWindow) {
        // The Report Selection dialog is offered only when no file was opened at start.
        const bool offer = options.OfferReportSelection && !openedFileAtStart;
        // The delay keeps the splash up for at least MainWindowDelayMs, 1000 by default.
        QTimer::singleShot(options.MainWindowDelayMs, this, [this, offer] { ShowMainWindow(offer); });
    }
    return true;
}

void CQuilloryApp::ShowMainWindow(bool offerReportSelection) {
    frame_->showMaximized();
    // Offered the way File New is, once the window is up.
    if (offerReportSelection) QMetaObject::invokeMethod(this, &CQuilloryApp::OnFileNew, Qt::QueuedConnection);
}

void CQuilloryApp::ExitInstance() {
    workFile_->Remove();
    recent_.Save(*profile_);
}

void CQuilloryApp::OnFileNew() {
    if (!frame_ || frame_->ReportRunning()) return;
    CReportSelectionDlg dialog(frame_.get());
    if (dialog.exec() != QDialog::Accepted) return;
    const ReportKind kind = dialog.ChosenKind();
    // The kind's command runs after the dialog is gone, as a posted command would.
    QMetaObject::invokeMethod(this, [this, kind] { OnNewReport(kind); }, Qt::QueuedConnection);
}

void CQuilloryApp::OnNewReport(ReportKind kind) {
    if (!frame_ || frame_->ReportRunning()) return;
    if (!RunOptionsDialog(kind, Options(), *profile_, frame_.get())) return;
    RunNewReport(kind);
}

void CQuilloryApp::RunNewReport(ReportKind kind) {
    if (!frame_ || frame_->ReportRunning()) return;
    Run().ReportKind = kind;
    frame_->StartReport(kind);
}

void CQuilloryApp::OnFileOpen() {
    const QString path = QFileDialog::getOpenFileName(frame_.get(), tr("Open"), QString(),
                                                      tr("Text Documents (*.txt);;All Files (*)"));
    if (!path.isEmpty()) OpenDocumentFile(path);
}

bool CQuilloryApp::OpenDocumentFile(const QString& path) {
    // An already open file is only brought forward; it is neither reopened nor moved up in the
    // recent list.
    if (CQuilloryView* open = frame_->FindViewOfFile(path)) {
        for (QMdiSubWindow* sub : frame_->MdiArea()->subWindowList()) {
            if (sub->widget() == open) frame_->MdiArea()->setActiveSubWindow(sub);
        }
        return true;
    }
    CQuilloryView* view = frame_->CreateFileView();
    if (!view->OpenDocument(path)) {
        // The failed view is deleted here, and the file's absolute path is dropped from the recent
        // list, since that is the form Add stores.
        delete view;
        recent_.Remove(QFileInfo(path).absoluteFilePath());
        frame_->RefreshRecentFiles();
        return false;
    }
    view->SetFilePath(path);
    frame_->AddView(view);
    recent_.Add(path);
    frame_->RefreshRecentFiles();
    return true;
}

// Only raises the cancel flag; a report started later clears it before it walks.
void CQuilloryApp::OnEscape() { ProcessContext().Control.Cancel = true; }

void CQuilloryApp::OnFontSize() {
    CFontSizeDlg dialog(Options(), *profile_, frame_.get());
    dialog.exec();
}

void CQuilloryApp::OnDateFormat() {
    CDateFormatDlg dialog(Options(), *profile_, frame_.get());
    dialog.exec();
}

void CQuilloryApp::OnAdvancedOptions() {
    CAdvancedOptionsDlg dialog(Options(), *profile_, frame_.get());
    dialog.exec();
}

void CQuilloryApp::OnReadme() {
    // README.md in the data directory, opened as a report window like any text file.
    OpenDocumentFile(QDir(QString::fromStdString(Run().InstallPath)).filePath(QStringLiteral("README.md")));
}

void CQuilloryApp::OnWebPage() { QDesktopServices::openUrl(QUrl(QStringLiteral(QUILLORY_HOME_PAGE))); }

void CQuilloryApp::OnAbout() {
    CAboutDlg dialog(frame_.get());
    dialog.exec();
}

// A second start's files open here; with no frame yet the start has not built it, and the
// arguments are dropped.
void CQuilloryApp::OnInstanceArguments(const QStringList& args) {
    if (!frame_) return;
    for (const QString& path : args) OpenDocumentFile(path);
    // Come to the front, restored if minimised, with any open dialog on top.
    if (frame_->isMinimized()) frame_->setWindowState((frame_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    frame_->raise();
    frame_->activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

int RunInteractive(int argc, char** argv, const QString& fileToOpen) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    QApplication::setWindowIcon(ProgramIcon());
    // The program ends when its main window closes, not when some window does.
    QApplication::setQuitOnLastWindowClosed(false);

    QString socketProblem;
    SingleInstance instance(SingleInstance::DefaultServerName(&socketProblem));
    // Another user's folder in its place: this window runs alone rather than trust it.
    if (!socketProblem.isEmpty())
        std::fprintf(stderr, "quillory: no single-instance socket, %s\n", socketProblem.toLocal8Bit().constData());
    QStringList args;
    // Made absolute so the path names the same file in whichever instance opens it.
    if (!fileToOpen.isEmpty()) args << QFileInfo(fileToOpen).absoluteFilePath();
    // When a running instance takes the arguments, this process ends with status 0 before building
    // anything.
    if (instance.HandOver(args)) return 0;
    // Without the socket the program still runs; it only cannot be found again.
    instance.Listen();

    CQuilloryApp quillory(std::make_unique<QSettings>(QStringLiteral("Velmora"), QStringLiteral("Quillory")));
    QObject::connect(&instance, &SingleInstance::ArgumentsReceived, &quillory, &CQuilloryApp::OnInstanceArguments);
    StartOptions options;
    // With no file the list is empty and FileToOpen stays empty.
    options.FileToOpen = args.value(0);
    // A failed start still removes the work file and saves the recent list before returning status
    // 1.
    if (!quillory.InitInstance(options)) {
        quillory.ExitInstance();
        return 1;
    }
    // Queued, so the loop quits only after the frame's Closed signal has returned.
    QObject::connect(quillory.MainFrame(), &CMainFrame::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    const int status = app.exec();
    quillory.ExitInstance();
    return status;
}

}  // namespace quillory::ui
