#include "ui/shell/report_job.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QThread>

#include "core/globals.h"
#include "report/report_output.h"
#include "report/report_pipeline.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/report_view.h"

namespace quillory::ui {

namespace {

// The writer's calls come from the worker; everything they touch lives in the
// window's thread. The confirmation must be answered before the writer goes on,
// so it waits for the window; the progress calls do not.
void InstallWriterHooks(CMainFrame* frame) {
    InteractiveWriterHooks& hooks = WriterHooks();
    hooks.ConfirmLargeReport = [frame](int64_t count) {
        bool proceed = false;
        QMetaObject::invokeMethod(
            frame, [frame, count, &proceed] { proceed = frame->ConfirmLargeReport(count); },
            Qt::BlockingQueuedConnection);
        return proceed;
    };
    hooks.BeginProgress = [frame] { QMetaObject::invokeMethod(frame, [frame] { frame->BeginProgress(); }); };
    hooks.StepProgress = [frame] { QMetaObject::invokeMethod(frame, [frame] { frame->StepProgress(); }); };
    // The bar goes when the text is in its window, not when the last line is written.
    hooks.EndProgress = nullptr;
}

}  // namespace

ReportJob::ReportJob(CMainFrame* frame, CQuilloryView* view, ReportKind kind)
    : QObject(frame), frame_(frame), view_(view), kind_(kind) {}

ReportJob::~ReportJob() {
    if (thread_) thread_->wait();
}

void ReportJob::Start() {
    RunState& run = Run();
    run.ReportKind = kind_;
    // An Esc pressed while no report ran must not stop this one's walk.
    run.EscapePressed = false;
    InstallWriterHooks(frame_);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    frame_->BeginProgress();
    frame_->StartScanPolling();
    thread_ = QThread::create([this] { Work(); });
    connect(thread_, &QThread::finished, this, &ReportJob::Finish);
    thread_->start();
}

void ReportJob::Work() {
    scanner_ = CreateScanner(kind_);
    unreadableDirectories_ = scanner_->GetUnreadableDirectories();
    QMetaObject::invokeMethod(this, &ReportJob::OnScanDone);
    outcome_ = WriteReport(kind_, scanner_);
    // Read here as well, so that the window thread only has to show the text.
    if (outcome_.Status == WriteStatus::Written) {
        QFile workFile(QString::fromStdString(Run().ReportWorkFile));
        if (workFile.open(QIODevice::ReadOnly)) text_ = workFile.readAll();
        if (workFile.error() != QFileDevice::NoError) {
            outcome_ = {WriteStatus::Failed, std::make_error_code(std::errc::io_error)};
            text_.clear();
        }
    }
}

void ReportJob::OnScanDone() {
    frame_->StopScanPolling();
    frame_->EndProgress();
}

void ReportJob::Finish() {
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    WriterHooks() = {};
    frame_->StopScanPolling();

    const QString workFile = QString::fromStdString(Run().ReportWorkFile);
    CQuilloryView* shown = view_;
    switch (outcome_.Status) {
    case WriteStatus::Written:
        // The text goes into the window in slices; the job ends when all of it is in.
        if (shown) {
            shown->LoadReportText(std::move(text_));
            if (shown->IsLoading()) {
                connect(shown, &CQuilloryView::LoadProgress, frame_, [this](int percent) {
                    if (QProgressBar* bar = frame_->ProgressBar()) bar->setValue(percent);
                });
                connect(shown, &CQuilloryView::LoadFinished, this, &ReportJob::Complete);
                return;
            }
        }
        break;
    case WriteStatus::Declined:
        // Nothing was written; the scanner stays with the window until it closes.
        if (shown) {
            shown->ShowCancellation(QString::fromLatin1(CancellationLine(kind_)));
            shown->KeepScanner(std::move(scanner_));
        }
        break;
    case WriteStatus::Failed:
        QMessageBox::warning(frame_, QStringLiteral("Quillory"),
                             QObject::tr("The report could not be written to the work file %1:\n%2.")
                                 .arg(QDir::toNativeSeparators(workFile),
                                      QString::fromLocal8Bit(outcome_.Error.message().c_str())));
        delete shown;
        view_ = nullptr;
        break;
    }
    Complete();
}

void ReportJob::Complete() {
    RunState& run = Run();
    const QString workFile = QString::fromStdString(run.ReportWorkFile);
    CQuilloryView* shown = view_;
    if (shown) shown->disconnect(this);
    // The report skips what it could not read; the status bar says how much.
    if (outcome_.Status == WriteStatus::Written && unreadableDirectories_ > 0)
        frame_->statusBar()->showMessage(
            QObject::tr("%n directories could not be read.", nullptr, static_cast<int>(unreadableDirectories_)));
    frame_->EndProgress();
    if (outcome_.Status != WriteStatus::Declined) {
        // The work file carries one report at a time; the next one starts it anew.
        if (std::error_code error = TruncateReportFile(run.ReportWorkFile)) {
            QMessageBox::warning(frame_, QStringLiteral("Quillory"),
                                 QObject::tr("The work file %1 could not be emptied:\n%2.")
                                     .arg(QDir::toNativeSeparators(workFile),
                                          QString::fromLocal8Bit(error.message().c_str())));
        }
        run.TabHeaderPending = true;
    }
    QApplication::restoreOverrideCursor();
    emit Done(shown);
}

}  // namespace quillory::ui
