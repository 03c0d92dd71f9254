#include "ui/shell/report_job.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QThread>
#include <QWidget>

#include "report/report_output.h"
#include "report/report_pipeline.h"
#include "ui/shell/report_view.h"

namespace quillory::ui {

ReportJob::ReportJob(QWidget* window, CQuilloryView* view, ReportContext& context, ReportKind kind)
    : QObject(window), window_(window), view_(view), context_(context), kind_(kind) {}

ReportJob::~ReportJob() {
    if (thread_) thread_->wait();
}

void ReportJob::Start() {
    context_.Run.ReportKind = kind_;
    // An Esc pressed while no report ran must not stop this one's walk.
    context_.Control.Cancel = false;
    // The writer calls these on the worker; the signals reach the window's thread.
    // The question must be answered before the writer goes on; the rest need not wait.
    InteractiveWriterHooks& hooks = context_.Control.Hooks;
    hooks.ConfirmLargeReport = [this](int64_t count) {
        bool proceed = false;
        emit LargeReportQuestion(count, &proceed);
        return proceed;
    };
    hooks.BeginProgress = [this] { emit WriteProgressBegun(); };
    hooks.StepProgress = [this] { emit WriteProgressStepped(); };
    // The bar goes when the text is in its window, not when the last line is written.
    hooks.EndProgress = nullptr;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    emit ScanStarted();
    thread_ = QThread::create([this] { Work(); });
    connect(thread_, &QThread::finished, this, &ReportJob::Finish);
    thread_->start();
}

void ReportJob::Work() {
    scanner_ = CreateScanner(context_);
    scanner_->Scan();
    unreadableDirectories_ = scanner_->GetUnreadableDirectories();
    historyProblem_ = scanner_->GetHistoryProblem();
    emit ScanFinished();
    std::string recordingProblem;
    outcome_ = WriteReport(context_, scanner_, &recordingProblem);
    if (!recordingProblem.empty())
        historyProblem_ = historyProblem_.empty() ? recordingProblem : historyProblem_ + "; " + recordingProblem;
    // Read here as well, so that the window thread only has to show the text.
    if (outcome_.Status == WriteStatus::Written) {
        QFile workFile(QString::fromStdString(context_.Run.ReportWorkFile));
        if (workFile.open(QIODevice::ReadOnly)) text_ = workFile.readAll();
        if (workFile.error() != QFileDevice::NoError) {
            outcome_ = {WriteStatus::Failed, std::make_error_code(std::errc::io_error)};
            text_.clear();
        }
    }
}

void ReportJob::Finish() {
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    context_.Control.Hooks = {};

    const QString workFile = QString::fromStdString(context_.Run.ReportWorkFile);
    CQuilloryView* shown = view_;
    switch (outcome_.Status) {
    case WriteStatus::Written:
        // The text goes into the window in slices; the job ends when all of it is in.
        if (shown) {
            shown->LoadReportText(std::move(text_));
            if (shown->IsLoading()) {
                connect(shown, &CQuilloryView::LoadProgress, this, &ReportJob::LoadProgress);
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
        QMessageBox::warning(window_, QStringLiteral("Quillory"),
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
    RunState& run = context_.Run;
    const QString workFile = QString::fromStdString(run.ReportWorkFile);
    CQuilloryView* shown = view_;
    if (shown) shown->disconnect(this);
    if (outcome_.Status == WriteStatus::Written && unreadableDirectories_ > 0)
        emit SomeUnreadable(static_cast<qint64>(unreadableDirectories_));
    if (!historyProblem_.empty()) emit HistoryUnusable(QString::fromStdString(historyProblem_));
    if (outcome_.Status != WriteStatus::Declined) {
        // The work file carries one report at a time; the next one starts it anew.
        if (std::error_code error = TruncateReportFile(run.ReportWorkFile)) {
            QMessageBox::warning(window_, QStringLiteral("Quillory"),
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
