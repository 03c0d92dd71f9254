#include "ui/shell/print_commands.h"

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "ui/shell/page_setup.h"
#include "ui/shell/report_preview.h"
#include "ui/shell/report_printer.h"
#include "ui/shell/report_view.h"

namespace quillory::ui {

namespace {

// Each job starts with the whole report offered, as the print dialog first shows it.
void OfferWholeReport(QPrinter& printer, const CQuilloryView& view) {
    printer.setDocName(view.Title());
    printer.setPrintRange(QPrinter::AllPages);
}

enum class JobOutcome { Printed, Stopped, Failed };

// The job a few pages at a time between the window's events, with a progress
// dialog (after half a second) whose Cancel or Esc stops it. Until that dialog is
// up no key or click is taken, so the report cannot change under the job.
JobOutcome RunPrintJob(const CQuilloryView& view, QPrinter& printer, QWidget* parent) {
    constexpr int kSliceMs = 10;
    PrintRun run(view, printer);
    QProgressDialog progress(QStringLiteral("Printing %1...").arg(view.Title()), QObject::tr("Cancel"), 0, 100,
                             parent);
    progress.setWindowTitle(QStringLiteral("Quillory"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setValue(0);
    while (run.Step(kSliceMs)) {
        progress.setValue(run.Percent());
        QCoreApplication::processEvents(progress.isVisible() ? QEventLoop::AllEvents
                                                             : QEventLoop::ExcludeUserInputEvents);
        if (progress.wasCanceled()) {
            run.Abort();
            return JobOutcome::Stopped;
        }
    }
    return run.Succeeded() ? JobOutcome::Printed : JobOutcome::Failed;
}

// A text still coming into its window would change under the job.
bool RefuseWhileLoading(const CQuilloryView& view, QWidget* parent) {
    if (!view.IsLoading()) return false;
    QMessageBox::information(parent, QStringLiteral("Quillory"),
                             QStringLiteral("%1 is still being loaded. Print it when it is complete.").arg(view.Title()));
    return true;
}

void TellPrintFailed(QWidget* parent, const CQuilloryView& view, const QPrinter& printer) {
    const QString file = printer.outputFileName();
    QMessageBox::warning(parent, QStringLiteral("Quillory"),
                         file.isEmpty() ? QStringLiteral("%1 could not be printed.").arg(view.Title())
                                        : QStringLiteral("%1 could not be printed to %2.").arg(view.Title(), file));
}

}  // namespace

PrintCommands::PrintCommands(QSettings& profile) : profile_(profile) {}

PrintCommands::~PrintCommands() = default;

QPrinter& PrintCommands::Printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Reports are wrapped for Letter paper when there is no printer.
        if (QPrinterInfo::defaultPrinter().isNull()) printer_->setPageSize(QPageSize(QPageSize::Letter));
    }
    return *printer_;
}

bool PrintCommands::PageSetup(QWidget* parent) { return RunPageSetup(Printer(), profile_, parent); }

bool PrintCommands::Print(CQuilloryView* view, QWidget* parent) {
    if (!view || RefuseWhileLoading(*view, parent)) return false;
    QPrinter& printer = Printer();
    OfferWholeReport(printer, *view);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    switch (RunPrintJob(*view, printer, parent)) {
    case JobOutcome::Printed:
        return true;
    case JobOutcome::Stopped:
        return false;
    case JobOutcome::Failed:
        break;
    }
    TellPrintFailed(parent, *view, printer);
    return false;
}

void PrintCommands::Preview(CQuilloryView* view, QWidget* parent) {
    if (!view || RefuseWhileLoading(*view, parent)) return;
    QPrinter& printer = Printer();
    OfferWholeReport(printer, *view);
    // A preview shows each page once.
    printer.setCopyCount(1);
    int result = QDialog::Rejected;
    {
        ReportPreview dialog(*view, printer, parent);
        if (parent) dialog.resize(parent->size());
        result = dialog.exec();
    }
    if (result == ReportPreview::kPrintRequested) Print(view, parent);
}

}  // namespace quillory::ui
