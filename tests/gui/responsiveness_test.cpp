// The window thread is never held up while a large report is written and loaded:
// a timer that should tick every few milliseconds measures the longest gap.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <cstdio>

#include "core/globals.h"
#include "support/gui_support.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/print_commands.h"
#include "ui/shell/report_preview.h"
#include "ui/shell/report_view.h"

using namespace quillory;
using namespace quillory::ui;

namespace {

using guitest::StallMeter;

// QUILLORY_STALL_ITEMS sets the size for a measurement by hand (1500000...).
int ItemCount() {
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so 0 or a
    // negative value falls back to 300000.
    const int wanted = qEnvironmentVariableIntValue("QUILLORY_STALL_ITEMS");
    return wanted > 0 ? wanted : 300000;
}

// QUILLORY_STALL_LINES sets the length of the printed report the same way.
int LineCount() {
    // Same rule as above, with 200000 lines by default.
    const int wanted = qEnvironmentVariableIntValue("QUILLORY_STALL_LINES");
    return wanted > 0 ? wanted : 200000;
}

// A report window holding count lines of a file listing.
CQuilloryView* LargeReportWindow(CMainFrame* frame, int count) {
    // Fills a report window directly, without running a report, so only the window's own work is
    // measured.
    CQuilloryView* view = frame->CreateReportView(ReportKind::FileListing);
    frame->AddView(view);
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("/srv/data/projects/archive/file%1.dat   12/14/2026  10:05a   %2  -a--")
                     .arg(i, 6, 10, QLatin1Char('0'))
                     .arg(i * 37 % 1000000, 9);
    // The lines are joined with LF and the text has no final line end.
    view->setPlainText(lines.join(QLatin1Char('\n')));
    return view;
}

void PrintStall(const char* what, int lines, qint64 ms) {
    // Printed to stdout so measurements can be read from the test log.
    std::printf("longest window-thread work between two ticks while %s of %d lines: %lld ms\n", what, lines, static_cast<long long>(ms));
}

// The limits come from StallMeter, so every test here uses the same values.
constexpr qint64 kStallLimitMs = StallMeter::kStallLimitMs;
constexpr qint64 kBlockedLimitMs = StallMeter::kBlockedLimitMs;

// Both of the meter's measures within their limits.
void VerifyNoStall(const StallMeter& meter, const char* what) {
    // Work between two ticks may equal the stall limit; the longest wall-clock gap must stay
    // strictly under the blocked limit.
    QVERIFY2(meter.LongestMs() <= kStallLimitMs,
             qPrintable(QStringLiteral("%1 stalled %2 ms").arg(QLatin1String(what)).arg(meter.LongestMs())));
    QVERIFY2(meter.LongestWallMs() < kBlockedLimitMs,
             qPrintable(QStringLiteral("%1: the window was blocked %2 ms").arg(QLatin1String(what)).arg(meter.LongestWallMs())));
}

}  // namespace

class ResponsivenessTest : public QObject {
    Q_OBJECT

private slots:
    void largeReportLeavesTheEventLoopFree();
    void largePreviewLaysOutInTheBackground();
    void largePrintJobRunsBetweenEvents();
    void largeSaveRunsBetweenEvents();
};

void ResponsivenessTest::largeReportLeavesTheEventLoopFree() {
    guitest::CleanState state;
    guitest::Program program(state);
    QVERIFY(program.started);
    const QString tree = state.Path(QStringLiteral("tree"));
    const int items = ItemCount();
    guitest::MakeManyFiles(tree, items);
    FileListingOptions& listing = Options().FileListing;
    listing.BaseDirectory = tree.toStdString();
    listing.ReportFormat = ReportFormat::Regular;

    // The meter starts when the large-report question is answered.
    StallMeter meter;
    // Presses OK on the large-report question and then starts the meter, so the scan before the
    // question is not measured.
    guitest::ModalAnswerer answerer([&meter](QWidget* modal) {
        guitest::ModalAnswerer::Press(QMessageBox::Ok)(modal);
        meter.Start();
    });
    QSignalSpy finished(program.Frame(), &CMainFrame::ReportFinished);
    program.app.RunNewReport(ReportKind::FileListing);
    // Allows up to ten minutes for writing and loading the report.
    QVERIFY(finished.wait(600000));
    const qint64 longest = meter.LongestWallMs();
    auto* view = finished.constFirst().constFirst().value<CQuilloryView*>();
    QVERIFY(view);
    QCOMPARE(answerer.Seen().size(), 1);
    // More blocks than items means every item line and at least one more line reached the window.
    QVERIFY(view->document()->blockCount() > items);
    QVERIFY(view->document()->isModified());
    std::printf("longest stall while %d items were written and loaded: %lld ms\n", items,
                static_cast<long long>(longest));
    // Generous against a loaded machine; a blocked window thread takes seconds.
    QVERIFY2(longest < 2000, qPrintable(QStringLiteral("the window was blocked %1 ms").arg(longest)));
}

void ResponsivenessTest::largePreviewLaysOutInTheBackground() {
    guitest::CleanState state;
    guitest::Program program(state);
    QVERIFY(program.started);
    const int lines = LineCount();
    CQuilloryView* view = LargeReportWindow(program.Frame(), lines);
    // The app's printer is set to PDF output so no real printer is needed; the preview starts in
    // portrait.
    QPrinter& printer = program.app.Printing().Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Portrait);

    StallMeter meter;
    qint64 opening = -1, openingWall = -1;
    qint64 turning = -1, turningWall = -1;
    int portraitPages = 0;
    int landscapePages = 0;
    int pageShown = 0;
    bool escapeStopped = false;
    bool stayedOpen = false;
    // Runs when the preview appears; any other modal window is closed.
    guitest::ModalAnswerer answerer([&](QWidget* modal) {
        auto* preview = qobject_cast<ReportPreview*>(modal);
        if (!preview) {
            modal->close();
            return;
        }
        // Pages already laid out can be looked at while the rest is laid out.
        for (int i = 0; i < 500 && preview->PageCount() < 2; ++i) QTest::qWait(10);
        preview->ShowPage(2);
        pageShown = preview->CurrentPage();
        QSignalSpy finished(preview, &ReportPreview::LayoutFinished);
        // If layout does not finish within 300 s the answerer returns early, the measures stay -1
        // and the checks after the preview fail.
        if (preview->LayingOut() && !finished.wait(300000)) return;
        // The meter sees the last slice at its next tick.
        QTest::qWait(20);
        opening = meter.LongestMs();
        openingWall = meter.LongestWallMs();
        portraitPages = preview->PageCount();

        // The meter is restarted so turning the page is measured apart from opening.
        meter.Start();
        preview->SetOrientation(QPageLayout::Landscape);
        if (!finished.wait(300000)) return;
        QTest::qWait(20);
        turning = meter.LongestMs();
        turningWall = meter.LongestWallMs();
        landscapePages = preview->PageCount();

        // Esc stops a layout under way and leaves the preview open on what it has.
        preview->SetOrientation(QPageLayout::Portrait);
        QTest::qWait(50);
        QTest::keyClick(preview, Qt::Key_Escape);
        escapeStopped = preview->Stopped() && !preview->LayingOut() && preview->PageCount() < portraitPages;
        stayedOpen = preview->isVisible();
        // A second Esc closes it.
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    meter.Start();
    program.app.Printing().Preview(view, program.Frame());
    QCOMPARE(answerer.Seen().size(), 1);
    PrintStall("a preview opened", lines, opening);
    PrintStall("a preview turned to landscape", lines, turning);
    QVERIFY(opening >= 0 && turning >= 0);
    QCOMPARE(pageShown, 2);
    // More than 1000 portrait pages, so the layout is long enough to need many slices.
    QVERIFY(portraitPages > 1000);
    // Landscape paper holds fewer lines to a page.
    QVERIFY(landscapePages > portraitPages);
    QVERIFY(escapeStopped);
    QVERIFY(stayedOpen);
    QVERIFY2(opening <= kStallLimitMs, qPrintable(QStringLiteral("opening stalled %1 ms").arg(opening)));
    QVERIFY2(turning <= kStallLimitMs, qPrintable(QStringLiteral("turning stalled %1 ms").arg(turning)));
    QVERIFY2(std::max(openingWall, turningWall) < kBlockedLimitMs,
             qPrintable(QStringLiteral("the window was blocked %1 ms").arg(std::max(openingWall, turningWall))));
    // The shared printer is returned to portrait.
    printer.setPageOrientation(QPageLayout::Portrait);
}

void ResponsivenessTest::largePrintJobRunsBetweenEvents() {
    guitest::CleanState state;
    guitest::Program program(state);
    QVERIFY(program.started);
    // Printing draws every page: a tenth of the preview's report shows the same.
    const int lines = std::max(LineCount() / 10, 1000);
    CQuilloryView* view = LargeReportWindow(program.Frame(), lines);
    QPrinter& printer = program.app.Printing().Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = state.Path(QStringLiteral("large.pdf"));
    printer.setOutputFileName(file);

    StallMeter meter;
    bool progressShown = false;
    qint64 longest = -1;
    {
        guitest::ModalAnswerer answerer([&](QWidget* modal) {
            // The meter starts as the print dialog is accepted, so time spent in the dialog is not
            // counted.
            if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
                meter.Start();
                dialog->accept();
            } else if (qobject_cast<QProgressDialog*>(modal)) {
                // The progress dialog is only recorded; the job is left to finish.
                progressShown = true;
            } else {
                modal->close();
            }
        });
        // Print returns true once every page is written, and the PDF must then be non-empty.
        QVERIFY(program.app.Printing().Print(view, program.Frame()));
        QTest::qWait(20);
        longest = meter.LongestMs();
        PrintStall("a report was printed", lines, longest);
        QVERIFY(progressShown);
        QVERIFY(QFileInfo(file).size() > 0);
        VerifyNoStall(meter, "printing");
    }

    // Cancel on the progress dialog stops the job: no half file is called printed.
    const QString stopped = state.Path(QStringLiteral("stopped.pdf"));
    printer.setOutputFileName(stopped);
    // Accepts the print dialog and clicks the first push button found in the progress dialog to
    // cancel the job.
    guitest::ModalAnswerer canceller([](QWidget* modal) {
        if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
            dialog->accept();
        } else if (auto* progress = qobject_cast<QProgressDialog*>(modal)) {
            if (auto* cancel = progress->findChild<QPushButton*>()) cancel->click();
        } else {
            modal->close();
        }
    });
    // A cancelled job makes Print return false; exactly two modals are seen, the print dialog and
    // the progress dialog.
    QVERIFY(!program.app.Printing().Print(view, program.Frame()));
    QCOMPARE(canceller.Seen().size(), 2);
}

void ResponsivenessTest::largeSaveRunsBetweenEvents() {
    guitest::CleanState state;
    guitest::Program program(state);
    QVERIFY(program.started);
    const int lines = LineCount();
    CQuilloryView* view = LargeReportWindow(program.Frame(), lines);
    const QString file = state.Path(QStringLiteral("large.txt"));
    StallMeter meter;
    // The meter runs across the whole save of the default 200000 lines.
    meter.Start();
    QVERIFY(view->SaveFile(file));
    QTest::qWait(20);
    const qint64 longest = meter.LongestMs();
    PrintStall("a report was saved", lines, longest);
    // The file holds the window text after the same conversion that a save uses, and the save
    // clears the modified flag.
    QCOMPARE(guitest::ReadAll(file), ReportBytesFromText(view->toPlainText()));
    QVERIFY(!view->document()->isModified());
    VerifyNoStall(meter, "saving");
}

QTEST_MAIN(ResponsivenessTest)
#include "responsiveness_test.moc"
