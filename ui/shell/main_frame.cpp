#include "ui/shell/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QSessionManager>
#include <QStatusBar>

#include "core/globals.h"
#include "report/text_format.h"
#include "ui/shell/find_dialog.h"
#include "ui/common/pictures.h"
#include "ui/shell/report_job.h"
#include "ui/shell/report_view.h"

namespace quillory::ui {

namespace {
constexpr int kProgressStep = 2;
constexpr int kProgressMax = 100;
// A scan steps the bar once every 501 entries it examined.
constexpr uint64_t kEntriesPerScanStep = 501;
constexpr int kScanPollMs = 200;
}  // namespace

CMainFrame::CMainFrame(AppCommands commands, RecentFiles& recent, QWidget* parent)
    : QMainWindow(parent), commands_(std::move(commands)), recent_(recent) {
    setObjectName(QStringLiteral("QuilloryMainFrame"));
    qRegisterMetaType<CQuilloryView*>();
    setWindowIcon(ProgramIcon());
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setWhatsThis(tr("Each report opens here in its own window. File > New makes a new report; the "
                              "Window menu arranges the windows."));
    // Closing a window goes back to the one used before it, as with tabs.
    mdiArea_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(mdiArea_);
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, &CMainFrame::UpdateMenus);

    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    UpdateMenus();

    scanPoll_.setInterval(kScanPollMs);
    connect(&scanPoll_, &QTimer::timeout, this, [this] {
        if (!progress_) return;
        const uint64_t steps =
            ProcessContext().Control.EntriesSeen.load(std::memory_order_relaxed) / kEntriesPerScanStep;
        progress_->setValue(static_cast<int>(steps % (kProgressMax / kProgressStep + 1)) * kProgressStep);
    });
    qApp->installEventFilter(this);
    // A logout asks about edited reports as Exit does; Cancel there stops the logout.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (manager.allowsInteraction()) {
            if (!AskToSaveAll()) manager.cancel();
            manager.release();
        }
    });
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    // The area hides its windows while the base class is destroyed; this part of the
    // frame is gone by then and must hear nothing of it.
    mdiArea_->disconnect(this);
    // A job still running holds this frame; wait for its worker before going.
    delete job_;
}

CQuilloryView* CMainFrame::ActiveView() const {
    QMdiSubWindow* sub = mdiArea_->activeSubWindow();
    return sub ? qobject_cast<CQuilloryView*>(sub->widget()) : nullptr;
}

QList<CQuilloryView*> CMainFrame::Views() const {
    QList<CQuilloryView*> views;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        if (auto* view = qobject_cast<CQuilloryView*>(sub->widget())) views.append(view);
    }
    return views;
}

CQuilloryView* CMainFrame::CreateReportView(ReportKind kind) {
    return ConnectView(new CQuilloryView(kind, ++untitledCount_));
}

CQuilloryView* CMainFrame::CreateFileView() { return ConnectView(new CQuilloryView(ReportKind::FileListing, 0)); }

CQuilloryView* CMainFrame::ConnectView(CQuilloryView* view) {
    connect(view, &CQuilloryView::FileSaved, this, [this](const QString& path) {
        recent_.Add(path);
        RefreshRecentFiles();
        UpdateCaption();
    });
    connect(view, &QPlainTextEdit::copyAvailable, this, &CMainFrame::UpdateMenus);
    connect(view, &QPlainTextEdit::undoAvailable, this, &CMainFrame::UpdateMenus);
    connect(view->document(), &QTextDocument::modificationChanged, this, &CMainFrame::UpdateCaption);
    return view;
}

QMdiSubWindow* CMainFrame::AddView(CQuilloryView* view) {
    QMdiSubWindow* previous = mdiArea_->activeSubWindow();
    const bool maximised = previous && previous->isMaximized();
    QMdiSubWindow* sub = mdiArea_->addSubWindow(view);
    sub->setWindowIcon(ProgramIcon());
    // The window's own menu would claim Ctrl+W and Ctrl+F4 too, and a key two actions
    // claim does nothing; File > Close has them.
    if (QMenu* menu = sub->systemMenu()) {
        for (QAction* action : menu->actions()) {
            if (action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4)) ||
                action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
                action->setShortcuts({});
        }
    }
    connect(view, &QWidget::windowTitleChanged, this, &CMainFrame::UpdateCaption);
    // A closing window takes the frame's "modified" mark with it; the window that is
    // active then gets its own back once the closed one is gone.
    connect(sub, &QObject::destroyed, this, &CMainFrame::UpdateCaption, Qt::QueuedConnection);
    if (maximised) {
        sub->showMaximized();
    } else {
        ShowAtPageSize(sub, previous);
    }
    mdiArea_->setActiveSubWindow(sub);
    view->setFocus();
    UpdateMenus();
    return sub;
}

CQuilloryView* CMainFrame::FindViewOfFile(const QString& path) const {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) return nullptr;
    for (CQuilloryView* view : Views()) {
        if (!view->IsUntitled() && QFileInfo(view->FilePath()).canonicalFilePath() == canonical) return view;
    }
    return nullptr;
}

bool CMainFrame::StartReport(ReportKind kind) {
    if (job_) return false;
    // Let the area under the closed dialog be drawn before the work starts.
    repaint();
    CQuilloryView* view = CreateReportView(kind);
    job_ = new ReportJob(this, view, ProcessContext(), kind);
    connect(job_, &ReportJob::ScanStarted, this, [this] {
        BeginProgress();
        StartScanPolling();
    });
    connect(job_, &ReportJob::ScanFinished, this, [this] {
        StopScanPolling();
        EndProgress();
    });
    connect(job_, &ReportJob::WriteProgressBegun, this, &CMainFrame::BeginProgress);
    connect(job_, &ReportJob::WriteProgressStepped, this, &CMainFrame::StepProgress);
    connect(job_, &ReportJob::LoadProgress, this, [this](int percent) {
        if (progress_) progress_->setValue(percent);
    });
    connect(
        job_, &ReportJob::LargeReportQuestion, this,
        [this](qint64 count, bool* proceed) { *proceed = ConfirmLargeReport(count); },
        Qt::BlockingQueuedConnection);
    connect(job_, &ReportJob::SomeUnreadable, this, [this](qint64 count) {
        statusBar()->showMessage(tr("%n directories could not be read.", nullptr, static_cast<int>(count)));
    });
    connect(job_, &ReportJob::HistoryUnusable, this, [this](const QString& problem) {
        statusBar()->showMessage(tr("The history of scans could not be used: %1").arg(problem));
    });
    connect(job_, &ReportJob::Done, this, &CMainFrame::OnReportDone);
    SetRunningState(true);
    job_->Start();
    return true;
}

void CMainFrame::OnReportDone(CQuilloryView* view) {
    StopScanPolling();
    EndProgress();
    job_->deleteLater();
    job_ = nullptr;
    SetRunningState(false);
    if (view) AddView(view);
    emit ReportFinished(view);
    if (closePending_) {
        closePending_ = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void CMainFrame::StartScanPolling() { scanPoll_.start(); }
void CMainFrame::StopScanPolling() { scanPoll_.stop(); }

void CMainFrame::BeginProgress() {
    if (!progress_) {
        progress_ = new QProgressBar;
        progress_->setObjectName(QStringLiteral("ReportProgress"));
        progress_->setTextVisible(false);
        progress_->setMaximumHeight(statusBar()->sizeHint().height());
        statusBar()->addWidget(progress_, 1);
    }
    progress_->setRange(0, kProgressMax);
    progress_->setValue(0);
    progress_->show();
    emit ProgressBegun();
}

void CMainFrame::StepProgress() {
    if (!progress_) return;
    const int value = progress_->value();
    progress_->setValue(value >= kProgressMax ? 0 : value + kProgressStep);
}

void CMainFrame::EndProgress() {
    if (!progress_) return;
    statusBar()->removeWidget(progress_);
    delete progress_;
    progress_ = nullptr;
}

bool CMainFrame::ConfirmLargeReport(int64_t count) {
    const QString text = QStringLiteral(
                             "%1 items were found that met your search criteria.\n"
                             "This report could take several minutes to generate.\n\n"
                             "Click OK to proceed.\n"
                             "(You can terminate the report generation process\n"
                             "at any time by pressing the Esc key.)\n\n"
                             "Click Cancel to cancel this report now.")
                             .arg(QString::fromStdString(FormatCount(TextStyleOf(Options(), Run()), count)));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quillory"), text, QMessageBox::Ok | QMessageBox::Cancel,
                    this);
    box.setObjectName(QStringLiteral("LargeReportQuestion"));
    // The busy cursor would hide that the question waits for an answer.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool proceed = box.exec() == QMessageBox::Ok;
    QApplication::restoreOverrideCursor();
    return proceed;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (job_) {
        // The worker cannot be abandoned: stop it as Esc does and close once its
        // report is in its window (which then asks to be saved like any other).
        ProcessContext().Control.Cancel = true;
        closePending_ = true;
        event->ignore();
        return;
    }
    if (!AskToSaveAll()) {
        event->ignore();
        return;
    }
    for (CQuilloryView* view : Views()) view->SetCloseAnswered(true);
    mdiArea_->closeAllSubWindows();
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        // A window whose save question was cancelled keeps the program open.
        if (sub->isVisible()) {
            event->ignore();
            return;
        }
    }
    if (findDialog_) findDialog_->close();
    event->accept();
    emit Closed();
}

// Every edited report is asked about before any window closes, so that one Cancel
// (or a save that failed) keeps every window as it was.
bool CMainFrame::AskToSaveAll() {
    const QList<CQuilloryView*> views = Views();
    for (CQuilloryView* view : views) {
        if (!view->MaybeSave()) return false;
    }
    return true;
}

// A maximised report window would add its own title in brackets; the caption
// stays "Quillory - Report1" in every state.
void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) SetPictures();
    if (event->type() == QEvent::WindowTitleChange && windowTitle() != caption_) setWindowTitle(caption_);
}

// Windows opened before the frame was shown are placed when its area has its size.
// The lock keys have no query on every platform Qt serves; the indicators follow
// the presses seen while the program has the keyboard.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == mdiArea_->viewport() && !unplacedWindows_.isEmpty() &&
        isVisible()) {
        PlaceUnplacedWindows();
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A press that travels up to parent widgets is seen once per receiver.
        static ulong lastPress = 0;
        if (!key->isAutoRepeat() && key->timestamp() != lastPress && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == this) {
            lastPress = key->timestamp();
            UpdateKeyIndicators(key->key());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::UpdateKeyIndicators(int key) {
    QLabel* label = nullptr;
    if (key == Qt::Key_CapsLock) label = capsIndicator_;
    if (key == Qt::Key_NumLock) label = numIndicator_;
    if (key == Qt::Key_ScrollLock) label = scrollIndicator_;
    if (label) label->setEnabled(!label->isEnabled());
}

}  // namespace quillory::ui
