// The interactive program: start-up in order, the commands that belong to the
// program as a whole, and exit.
#pragma once

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <memory>

#include "core/report_options.h"
#include "ui/shell/recent_files.h"

namespace quillory {
class PrivateWorkFile;
}

namespace quillory::ui {

class CMainFrame;
class PrintCommands;
class SingleInstance;

struct StartOptions {
    // A file named on the command line, opened as a report window instead of the
    // Report Selection dialog.
    QString FileToOpen;
    bool SplashEnabled = true;
    // The splash shows at least this long before the main window appears.
    int MainWindowDelayMs = 1000;
    bool OfferReportSelection = true;
    bool ShowMainWindow = true;
    // Where the executable lives; the data directory is found from it.
    QString ExecutableDir;
};

class CQuilloryApp : public QObject {
    Q_OBJECT

public:
    // profile: the QSettings of "Velmora"/"Quillory" (tests give their own).
    explicit CQuilloryApp(std::unique_ptr<QSettings> profile);
    ~CQuilloryApp() override;

    // Start-up; false ends the process.
    bool InitInstance(const StartOptions& options);
    // Deletes the work file and writes the recent files.
    void ExitInstance();

    CMainFrame* MainFrame() const { return frame_.get(); }
    QSettings& Profile() { return *profile_; }
    RecentFiles& Recent() { return recent_; }
    // The application's printer and Page Setup, Print and Print Preview.
    PrintCommands& Printing() { return *printing_; }

    // Commands.
    void OnFileNew();
    // The new-report command of a kind, as the Report Selection posts it: the
    // kind's options dialog, and on OK the report.
    void OnNewReport(ReportKind kind);
    // Runs a report of kind with the options in memory, without a dialog.
    void RunNewReport(ReportKind kind);
    void OnFileOpen();
    // Opens a ".txt" file (or any text) as a report window; false when it failed.
    bool OpenDocumentFile(const QString& path);
    void OnEscape();
    void OnFontSize();
    void OnDateFormat();
    void OnAdvancedOptions();
    void OnReadme();
    void OnWebPage();
    void OnAbout();
    // A second start handed over its arguments.
    void OnInstanceArguments(const QStringList& args);

    // The data directory (README, shared files) found from the executable's place:
    // <prefix>/share/quillory beside <prefix>/bin, or share/quillory in a build tree.
    static QString FindInstallPath(const QString& executableDir);

private:
    void ShowMainWindow(bool offerReportSelection);

    std::unique_ptr<QSettings> profile_;
    RecentFiles recent_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<PrintCommands> printing_;
    // Gone with the program however it ends; see PrivateWorkFile.
    std::unique_ptr<PrivateWorkFile> workFile_;
};

// The whole interactive run of the program: returns the process exit status.
int RunInteractive(int argc, char** argv, const QString& fileToOpen);

}  // namespace quillory::ui
