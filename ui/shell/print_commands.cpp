#include "ui/shell/print_commands.h"

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "ui/shell/page_setup.h"
#include "ui/shell/report_printer.h"
#include "ui/shell/report_view.h"

namespace quillory::ui {

namespace {

// Each job starts with the whole report offered, as the print dialog first shows it.
void OfferWholeReport(QPrinter& printer, const CQuilloryView& view) {
    printer.setDocName(view.Title());
    printer.setPrintRange(QPrinter::AllPages);
}

// The preview's own page set-up would change the printer's margins, which do not
// move the text; margins are set in File > Page Setup only.
void HidePreviewPageSetup(QPrintPreviewDialog& dialog) {
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", "Page setup");
    for (QAction* action : dialog.findChildren<QAction*>()) {
        if (action->text() == text) action->setVisible(false);
    }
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
    if (!view) return false;
    QPrinter& printer = Printer();
    OfferWholeReport(printer, *view);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    if (PrintReport(*view, printer)) return true;
    TellPrintFailed(parent, *view, printer);
    return false;
}

void PrintCommands::Preview(CQuilloryView* view, QWidget* parent) {
    if (!view) return;
    QPrinter& printer = Printer();
    OfferWholeReport(printer, *view);
    // A preview shows each page once.
    printer.setCopyCount(1);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPrintPreview"));
    HidePreviewPageSetup(dialog);
    // The same request draws the preview and, from its Print button, the job; only
    // the job can fail.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&dialog, view](QPrinter* target) {
        if (!PrintReport(*view, *target)) TellPrintFailed(&dialog, *view, *target);
    });
    if (parent) dialog.resize(parent->size());
    dialog.exec();
}

}  // namespace quillory::ui
