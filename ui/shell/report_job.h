// One interactive report: the scan and the writing run on a worker thread, the
// window polls the progress, and the text is handed to the report window once.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <memory>

#include "core/report_options.h"
#include "report/report_writer.h"
#include "scan/scan_base.h"

class QThread;

namespace quillory::ui {

class CMainFrame;
class CQuilloryView;

class ReportJob : public QObject {
    Q_OBJECT

public:
    // view is the report's window, not yet shown; the job hands it back to the frame.
    ReportJob(CMainFrame* frame, CQuilloryView* view, ReportKind kind);
    ~ReportJob() override;

    void Start();

signals:
    void Done(quillory::ui::CQuilloryView* view);

private:
    void Work();       // worker thread
    void OnScanDone();  // window thread
    void Finish();     // window thread, after the worker ended
    void Complete();   // window thread, once the text is in its window

    CMainFrame* frame_;
    QPointer<CQuilloryView> view_;
    ReportKind kind_;
    QThread* thread_ = nullptr;
    std::unique_ptr<ScanBase> scanner_;
    WriteOutcome outcome_;
    QByteArray text_;  // the finished report, read from the work file by the worker
    uint64_t unreadableDirectories_ = 0;
};

}  // namespace quillory::ui
