// The main window: report windows in an MDI area, menus, toolbar, status bar and
// the status-bar progress bar that scans and report writers drive.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/report_kinds.h"
#include "core/report_options.h"
#include "ui/shell/recent_files.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QToolBar;

namespace quillory::ui {

class CQuilloryView;
class FindDialog;
class ReportJob;

// The commands the application object answers; the frame only routes them.
struct AppCommands {
    std::function<void()> FileNew;
    std::function<void(ReportKind)> NewReport;
    std::function<void()> FileOpen;
    std::function<void(const QString&)> OpenRecent;
    std::function<void()> Escape;
    std::function<void()> FontSize;
    std::function<void()> DateFormat;
    std::function<void()> Advanced;
    std::function<void()> PageSetup;
    std::function<void()> Print;
    std::function<void()> PrintPreview;
    std::function<void()> HelpOverview;
    std::function<void()> HelpTopics;
    std::function<void()> HelpIndex;
    std::function<void()> ContextHelp;
    std::function<void()> Help;
    std::function<void()> Readme;
    std::function<void()> TechnicalSupport;
    std::function<void()> WebPage;
    std::function<void()> About;
};

class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    explicit CMainFrame(AppCommands commands, RecentFiles& recent, QWidget* parent = nullptr);
    ~CMainFrame() override;

    QMdiArea* MdiArea() const { return mdiArea_; }
    CQuilloryView* ActiveView() const;
    QList<CQuilloryView*> Views() const;
    // Shows a report window in the MDI area and makes it the active one: maximised
    // when the active one is, else wide enough for the whole page.
    QMdiSubWindow* AddView(CQuilloryView* view);
    // A new, not yet shown, report window titled "ReportN".
    CQuilloryView* CreateReportView(ReportKind kind);
    // A window for a file opened from disk, titled by the file's name once loaded.
    CQuilloryView* CreateFileView();
    // The window that already shows path, if any.
    CQuilloryView* FindViewOfFile(const QString& path) const;

    // Scans and writes a report of kind on a worker thread; its window appears when
    // the text is ready. Refused (false) while another report runs.
    bool StartReport(ReportKind kind);
    bool ReportRunning() const { return job_ != nullptr; }

    // Progress bar of the status bar: created, stepped by 2 in 0..100 (a full bar
    // starts again from empty), destroyed. ScanProgressTo sets the bar to the
    // position that steps steps would have reached.
    void BeginProgress();
    void StepProgress();
    void EndProgress();
    QProgressBar* ProgressBar() const { return progress_; }

    // The question asked before a report of more than 50,000 items.
    bool ConfirmLargeReport(int64_t count);

    void RefreshRecentFiles();

    // Asks about each edited report in turn (Yes saves, No goes on); false as soon as
    // one is cancelled or its save fails. Closes nothing.
    bool AskToSaveAll();

signals:
    // A report finished (written, declined or failed); view is null when no window
    // was shown.
    void ReportFinished(quillory::ui::CQuilloryView* view);
    // The status-bar progress bar was created (a scan, or a writer of more than 500
    // items).
    void ProgressBegun();
    // The frame accepted its close: the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // main_frame_menus.cpp
    void CreateActions();
    // An action of the frame with its prompt (status text, then tooltip) and keys.
    QAction* MakeAction(const QString& text, const QString& prompt, const QList<QKeySequence>& keys,
                        std::function<void()> slot);
    void CreateFileActions();
    void CreateEditActions();
    void CreateViewActions();
    void CreateWindowActions();
    void CreateNewReportActions();
    void CreateHelpActions();
    void SetPictures();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void UpdateMenus();
    void UpdateWindowMenu();
    void UpdateCaption();
    void SetRunningState(bool running);
    void ArrangeIcons();
    void ShowFind();
    void FindNext();

    // main_frame_windows.cpp
    void ShowAtPageSize(QMdiSubWindow* sub, QMdiSubWindow* previous);
    void CascadeWindows();
    void PlaceUnplacedWindows();

    // main_frame.cpp
    void StartScanPolling();
    void StopScanPolling();
    void OnReportDone(CQuilloryView* view);
    void UpdateKeyIndicators(int key);
    CQuilloryView* ConnectView(CQuilloryView* view);

    AppCommands commands_;
    RecentFiles& recent_;
    QMdiArea* mdiArea_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTimer scanPoll_;
    QLabel* capsIndicator_ = nullptr;
    QLabel* numIndicator_ = nullptr;
    QLabel* scrollIndicator_ = nullptr;
    ReportJob* job_ = nullptr;
    bool closePending_ = false;
    QString caption_ = QStringLiteral("Quillory");
    int untitledCount_ = 0;
    QPointer<FindDialog> findDialog_;
    QList<QPointer<QMdiSubWindow>> unplacedWindows_;
    bool placingSettles_ = false;

    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* optionsMenu_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QMenu* recentMenuAnchor_ = nullptr;

    QAction* newAct_ = nullptr;
    QAction* openAct_ = nullptr;
    QAction* closeAct_ = nullptr;
    QAction* saveAct_ = nullptr;
    QAction* saveAsAct_ = nullptr;
    QAction* pageSetupAct_ = nullptr;
    QAction* printPreviewAct_ = nullptr;
    QAction* printAct_ = nullptr;
    QAction* recentEmptyAct_ = nullptr;
    QList<QAction*> recentActs_;
    QAction* recentSeparator_ = nullptr;
    QAction* exitAct_ = nullptr;
    QAction* undoAct_ = nullptr;
    QAction* cutAct_ = nullptr;
    QAction* copyAct_ = nullptr;
    QAction* pasteAct_ = nullptr;
    QAction* deleteAct_ = nullptr;
    QAction* selectAllAct_ = nullptr;
    QAction* findAct_ = nullptr;
    QAction* findNextAct_ = nullptr;
    QAction* toolbarAct_ = nullptr;
    QAction* statusBarAct_ = nullptr;
    QAction* fontSizeAct_ = nullptr;
    QAction* dateFormatAct_ = nullptr;
    QAction* advancedAct_ = nullptr;
    QAction* cascadeAct_ = nullptr;
    QAction* tileAct_ = nullptr;
    QAction* arrangeAct_ = nullptr;
    QAction* windowListSeparator_ = nullptr;
    QAction* printGroupSeparator_ = nullptr;
    QAction* kindActs_[kReportKinds.size()] = {};
    QAction* escapeAct_ = nullptr;
    QAction* contextHelpAct_ = nullptr;
    QAction* helpAct_ = nullptr;
    QAction* nextPaneAct_ = nullptr;
    QAction* prevPaneAct_ = nullptr;
};

}  // namespace quillory::ui
