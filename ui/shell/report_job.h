// One interactive report: the scan and the writing run on a worker thread, and the
// text is handed to the report window once. The job tells the frame what happens
// through its signals; it knows nothing of the frame's insides.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <memory>
#include <string>

#include "core/report_context.h"
#include "report/report_writer.h"
#include "scan/scan_base.h"

class QThread;
class QWidget;

namespace quillory::ui {

class CQuilloryView;

class ReportJob : public QObject {
    Q_OBJECT

public:
    // view is the report's window, not yet shown; the job hands it back in Done.
    // Messages about the work file are shown over window.
    ReportJob(QWidget* window, CQuilloryView* view, ReportContext& context, ReportKind kind);
    ~ReportJob() override;

    void Start();

signals:
    // The walk started and ended; the frame shows its progress meanwhile.
    void ScanStarted();
    void ScanFinished();
    // The writer's progress, sent from the worker.
    void WriteProgressBegun();
    void WriteProgressStepped();
    // The loading of the finished text into its window, in percent.
    void LoadProgress(int percent);
    // Asked from the worker, which waits for *proceed: connect with
    // Qt::BlockingQueuedConnection.
    void LargeReportQuestion(qint64 count, bool* proceed);
    // count directories could not be read; the report skipped them.
    void SomeUnreadable(qint64 count);
    // The history of scans could not be read or written (the report was).
    void HistoryUnusable(const QString& problem);
    void Done(quillory::ui::CQuilloryView* view);

private:
    void Work();        // worker thread
    void Finish();      // window thread, after the worker ended
    void Complete();    // window thread, once the text is in its window

    QWidget* window_;
    QPointer<CQuilloryView> view_;
    ReportContext& context_;
    ReportKind kind_;
    QThread* thread_ = nullptr;
    std::unique_ptr<ScanBase> scanner_;
    WriteOutcome outcome_;
    QByteArray text_;  // the finished report, read from the work file by the worker
    uint64_t unreadableDirectories_ = 0;
    std::string historyProblem_;
};

}  // namespace quillory::ui
