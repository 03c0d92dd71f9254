// Printing and Page Setup: pagination counted in real PDF files (poppler's pdfinfo
// and pdftotext read them back), the margin units and their rounding, long lines,
// and the commands of the File menu.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "core/globals.h"
#include "support/gui_support.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/page_setup.h"
#include "ui/shell/print_commands.h"
#include "ui/shell/quillory_app.h"
#include "ui/shell/report_preview.h"
#include "ui/shell/report_printer.h"
#include "ui/shell/report_view.h"

using namespace quillory;
using namespace quillory::ui;
using quillory::guitest::ModalAnswerer;

namespace {

using guitest::Program;

// A PDF printer at the resolution jobs use, on Letter paper unless told.
std::unique_ptr<QPrinter> PdfPrinter(const QString& file, const QPageSize& paper = QPageSize(QPageSize::Letter)) {
    // HighResolution sets the device to the printer's high resolution; pagesCountedInThePdf counts
    // on 1200 pixels an inch there, so Letter's 11 inches are 13200 pixels.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    // Letter is the default so that tests match the paper the File menu uses when no printer is
    // installed; lineLongerThan256CharactersIsCut passes a 40 by 11 inch page instead.
    printer->setPageSize(paper);
    return printer;
}

// Runs a command-line tool to completion and returns its standard output, or an empty string if it
// cannot start, runs past 60 seconds or exits non-zero.
QString RunTool(const QString& tool, const QStringList& args) {
    QProcess process;
    process.start(tool, args);
    // Any failure gives the same empty result, so a caller's contains or regular-expression check
    // fails rather than reading partial output.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    // Only standard output is kept; anything the tool writes to standard error is dropped.
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the page count from pdfinfo's report, which has a line such as "Pages:   2" among other
// fields; returns -1 when no such line is found, which no expected count equals.
int PdfPages(const QString& file) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
            .match(RunTool(QStringLiteral("pdfinfo"), {file}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The trailing "-" makes pdftotext write to standard output. Options go before the file name, for
// example -f 2 -l 2 to read page 2 only, or -bbox for each word's box.
QString PdfText(const QString& file, const QStringList& options = {}) {
    return RunTool(QStringLiteral("pdftotext"), QStringList(options) << file << QStringLiteral("-"));
}

QString NumberedLines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) lines << QStringLiteral("Line %1").arg(i, 5, 10, QLatin1Char('0'));
    return lines.join(QLatin1Char('\n'));
}

// BeginPrinting lays the job out for the printer without printing, so Values is only read after
// it. The text does not matter, which lets callers size their text from the result.
int LinesPerPage(const CQuilloryView& view, const QPrinter& printer) {
    ReportPrinter job(view);
    job.BeginPrinting(printer);
    return job.Values().LinesPerPage;
}

// The lines the view's own layout shows, block by block.
QStringList ViewLines(CQuilloryView& view) {
    // Collects each visual line of the view, so a block wrapped over three lines gives three
    // entries; the list compares directly with ReportPrinter::Lines.
    QStringList lines;
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(view.document()->documentLayout());
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        // Forces layout of blocks not yet laid out, such as those scrolled out of sight; otherwise
        // lineCount could miss their wrapping.
        layout->ensureBlockLayout(block);
        const QTextLayout* text = block.layout();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            // Each visual line is the slice of its block's text from textStart for textLength
            // characters.
            lines << block.text().mid(line.textStart(), line.textLength());
        }
    }
    return lines;
}

}  // namespace

// QtTest runs these slots in declaration order after initTestCase; each slot ending in _data
// supplies the rows for the slot of the same name without that suffix.
class PrintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void roundToTen_data();
    void roundToTen();
    void marginConversions_data();
    void marginConversions();
    void pagination_data();
    void pagination();
    void printedLineText_data();
    void printedLineText();
    void pagesCountedInThePdf_data();
    void pagesCountedInThePdf();
    void noRoomForALinePrintsOneLineAPage();
    void textStandsAtTheMargins();
    void lineLongerThan256CharactersIsCut();
    void linesAreWrappedAsTheWindowWrapsThemAtThePaperWidth();
    void pageSetupShowsAndStoresMargins_data();
    void pageSetupShowsAndStoresMargins();
    void pageSetupCancelChangesNothing();
    void fileMenuPrintsAndPreviewsTheActiveReport();
    void aReportStillLoadingIsNotPrinted();
};

// QFAIL here stops the whole run, so no test that reads PDFs back runs without both poppler tools
// on the PATH.
void PrintTest::initTestCase() {
    for (const char* tool : {"pdfinfo", "pdftotext"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QFAIL("poppler-utils are missing: run scripts/install-deps.sh");
    }
}

// The rows show halves rounded away from zero and the rest to the nearest ten: 1235 gives 1240 and
// -5 gives -10, while 4 and -4 both give 0.
void PrintTest::roundToTen_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("rounded");
    QTest::newRow("1234 down") << 1234 << 1230;
    QTest::newRow("1235 up") << 1235 << 1240;
    QTest::newRow("1239 up") << 1239 << 1240;
    QTest::newRow("5 up") << 5 << 10;
    QTest::newRow("4 down") << 4 << 0;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("-4 towards zero") << -4 << 0;
    QTest::newRow("-5 away from zero") << -5 << -10;
    QTest::newRow("-1235 away from zero") << -1235 << -1240;
    QTest::newRow("-1234 towards zero") << -1234 << -1230;
}

void PrintTest::roundToTen() {
    QFETCH(int, value);
    QFETCH(int, rounded);
    QCOMPARE(RoundToTen(value), rounded);
}

// Twips are 1440 to the inch; dialog units are thousandths of an inch or hundredths of a
// millimetre. For example, 720 twips is half an inch, shown as 500 or as 1270. 1785 twips is
// 1239.58 thousandths, shown as 1240.
void PrintTest::marginConversions_data() {
    QTest::addColumn<bool>("metric");
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("entered");
    QTest::addColumn<int>("storedTwips");
    // Shown: twips to dialog units, then rounded. Stored: rounded, then to twips.
    QTest::newRow("inch: default half inch") << false << 720 << 500 << 500 << 720;
    QTest::newRow("mm: default half inch") << true << 720 << 1270 << 1270 << 720;
    QTest::newRow("inch: 1234 kept as 1230") << false << 1771 << 1230 << 1234 << 1771;
    QTest::newRow("inch: 1235 kept as 1240") << false << 1785 << 1240 << 1235 << 1785;
    // 3005 rounds to 3010 hundredths, which is 30.1 mm, or 1706.46 twips, kept as 1706.
    QTest::newRow("mm: 3005 kept as 3010") << true << 1706 << 3010 << 3005 << 1706;
    QTest::newRow("mm: one inch") << true << 1440 << 2540 << 2540 << 1440;
    QTest::newRow("inch: nothing") << false << 0 << 0 << 4 << 0;
    QTest::newRow("inch: -5 kept as -10") << false << -14 << -10 << -5 << -14;
}

void PrintTest::marginConversions() {
    QFETCH(bool, metric);
    QFETCH(int, twips);
    QFETCH(int, shown);
    QFETCH(int, entered);
    QFETCH(int, storedTwips);
    QCOMPARE(TwipsToDialogMargin(twips, metric), shown);
    QCOMPARE(DialogMarginToTwips(entered, metric), storedTwips);
}

// The margin column sets the left, top and bottom margins in twips; the right margin stays at 720.
// TextLeft and TextTop are in pixels from the printable area's corner.
void PrintTest::pagination_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("lineHeight");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("textLeft");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("pages");
    // Letter at 300 dpi: 3300 pixels high, half-inch margins of 150 pixels.
    QTest::newRow("exactly one page") << 3300 << 0 << 720 << 50 << 60 << 150 << 60 << 1;
    QTest::newRow("one line more") << 3300 << 0 << 720 << 50 << 61 << 150 << 60 << 2;
    QTest::newRow("one line") << 3300 << 0 << 720 << 50 << 1 << 150 << 60 << 1;
    QTest::newRow("empty text still one page") << 3300 << 0 << 720 << 50 << 0 << 150 << 60 << 1;
    // 3000 / 49 is 61.2, and the fraction of a line is dropped, giving 61 a page; 62 lines then
    // need a second page.
    QTest::newRow("part of a line does not count") << 3300 << 0 << 720 << 49 << 62 << 150 << 61 << 2;
    // An offset of 25 moves the text origin from 150 to 125, while the lines per page stay at 60.
    QTest::newRow("printable area offset") << 3300 << 25 << 720 << 50 << 120 << 125 << 60 << 2;
    // 12 twips at 300 dpi is 2.5 pixels, rounded up to 3. That leaves 3294 pixels, or 65 lines of
    // 50.
    QTest::newRow("half a pixel rounds up") << 3300 << 0 << 12 << 50 << 1 << 3 << 65 << 1;
    // 7200 twips is 1500 pixels at each end, leaving 300 pixels for lines of 400. With no room for
    // a line, one line goes on each page, so 3 lines make 3 pages.
    QTest::newRow("no room for a line: one a page") << 3300 << 0 << 7200 << 400 << 3 << 1500 << 1 << 3;
    // 14400 twips is 3000 pixels at each end, more than the paper's height; the count still falls
    // back to one line a page, not zero or less.
    QTest::newRow("margins past the paper: one a page") << 3300 << 0 << 14400 << 50 << 2 << 3000 << 1 << 2;
}

void PrintTest::pagination() {
    QFETCH(int, height);
    QFETCH(int, offset);
    QFETCH(int, margin);
    QFETCH(int, lineHeight);
    QFETCH(int, lines);
    QFETCH(int, textLeft);
    QFETCH(int, perPage);
    QFETCH(int, pages);
    PrinterDevice device;
    // 2550 pixels is 8.5 inches at 300 dpi. TextTop can be checked against textLeft because the
    // left and top margins and offsets are equal in every row.
    device.PhysicalWidth = 2550;
    device.PhysicalHeight = height;
    device.DpiX = device.DpiY = 300;
    device.OffsetX = device.OffsetY = offset;
    const Pagination p = Paginate(device, MarginRect{margin, margin, 720, margin}, lineHeight, lines);
    QCOMPARE(p.TextLeft, textLeft);
    QCOMPARE(p.TextTop, textLeft);
    QCOMPARE(p.LinesPerPage, perPage);
    QCOMPARE(p.PageCount, pages);
    // Every line on exactly one page, the last page ending with the last line.
    const auto [first, last] = PageLines(p, pages);
    QCOMPARE(first, (pages - 1) * perPage);
    QCOMPARE(last, lines - 1);
    QVERIFY(last < first + perPage);
}

// The limit is 256 UTF-16 units, and the text stops at the first CR, LF or U+2028. In the last
// row, the 256th unit starts a two-unit character, which is kept whole, so the printed text is 257
// units long.
void PrintTest::printedLineText_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("printed");
    const QString full(256, QLatin1Char('a'));
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("short") << QStringLiteral("Total 12 files") << QStringLiteral("Total 12 files");
    QTest::newRow("exactly 256") << full << full;
    QTest::newRow("257 cut") << full + QLatin1Char('b') << full;
    QTest::newRow("cut at CR") << QStringLiteral("abc\rdef") << QStringLiteral("abc");
    QTest::newRow("cut at LF") << QStringLiteral("abc\ndef") << QStringLiteral("abc");
    QTest::newRow("cut at a line separator") << QStringLiteral("abc\u2028") << QStringLiteral("abc");
    QTest::newRow("tabs kept") << QStringLiteral("a\tb") << QStringLiteral("a\tb");
    QTest::newRow("a character of two units stays whole")
        << QString(255, QLatin1Char('a')) + smile + QLatin1Char('b') << QString(255, QLatin1Char('a')) + smile;
}

void PrintTest::printedLineText() {
    QFETCH(QString, line);
    QFETCH(QString, printed);
    QCOMPARE(PrintedLineText(line), printed);
}

void PrintTest::pagesCountedInThePdf_data() {
    QTest::addColumn<int>("extraLines");
    QTest::addColumn<int>("pages");
    QTest::newRow("exactly one page of lines") << 0 << 1;
    QTest::newRow("one line more") << 1 << 2;
    QTest::newRow("two full pages") << -2 << 2;
}

// extraLines: lines beyond one page; -2 stands for two full pages.
void PrintTest::pagesCountedInThePdf() {
    QFETCH(int, extraLines);
    QFETCH(int, pages);
    guitest::CleanState state;
    const QString file = state.Path(QStringLiteral("report.pdf"));
    auto printer = PdfPrinter(file);
    CQuilloryView view(ReportKind::FileListing, 1);
    // The page size is measured before any text is set, since it depends only on the printer, the
    // font and the margins.
    const int perPage = LinesPerPage(view, *printer);
    // Eleven inches less two half-inch margins, at 1200 pixels an inch.
    const QFontMetrics metrics(view.font(), printer.get());
    // The line step is height plus leading. The integer division drops part of a line, as
    // pagination requires.
    QCOMPARE(perPage, (11 * 1200 - 2 * 600) / (metrics.height() + metrics.leading()));
    QVERIFY(perPage > 40);

    const int lines = extraLines == -2 ? 2 * perPage : perPage + extraLines;
    view.setPlainText(NumberedLines(lines));
    QVERIFY(PrintReport(view, *printer));
    QCOMPARE(PdfPages(file), pages);
    const QString text = PdfText(file);
    QVERIFY(text.contains(QStringLiteral("Line 00001")));
    // Zero padding makes this match only the last line, and the next check proves that no line
    // past it was printed.
    QVERIFY(text.contains(QStringLiteral("Line %1").arg(lines, 5, 10, QLatin1Char('0'))));
    QVERIFY(!text.contains(QStringLiteral("Line %1").arg(lines + 1, 5, 10, QLatin1Char('0'))));
    // Nothing but the report's lines: no headers, footers or page numbers.
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Two words for each line, so 61 lines must give exactly 122 words; any header, footer or page
    // number would add to that.
    QCOMPARE(words.size(), 2 * lines);
}

void PrintTest::noRoomForALinePrintsOneLineAPage() {
    guitest::CleanState state;
    // Five and a half inches at the top and at the bottom of eleven.
    Options().General.SetMargins({720, 7920, 720, 7920});
    const QString file = state.Path(QStringLiteral("crowded.pdf"));
    auto printer = PdfPrinter(file);
    CQuilloryView view(ReportKind::FileListing, 1);
    view.setPlainText(NumberedLines(3));
    QCOMPARE(LinesPerPage(view, *printer), 1);
    QVERIFY(PrintReport(view, *printer));
    // With one line a page, three lines print as three pages, and reading only page 2 gives only
    // the second line.
    QCOMPARE(PdfPages(file), 3);
    const QStringList second = {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2")};
    QCOMPARE(PdfText(file, second).simplified(), QStringLiteral("Line 00002"));
}

void PrintTest::textStandsAtTheMargins() {
    guitest::CleanState state;
    // Margins are given as left, top, right and bottom: one inch on the left and one and a half
    // inches at the top.
    Options().General.SetMargins({1440, 2160, 720, 720});
    const QString file = state.Path(QStringLiteral("margins.pdf"));
    auto printer = PdfPrinter(file);
    // The printable area starts inside the paper; the text still goes at the margins.
    printer->setPageMargins(QMarginsF(20, 30, 20, 20), QPageLayout::Point);
    CQuilloryView view(ReportKind::FileListing, 1);
    view.setPlainText(QStringLiteral("Xmarker"));
    QVERIFY(PrintReport(view, *printer));
    const QRegularExpressionMatch word =
        QRegularExpression(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>Xmarker<"))
            .match(PdfText(file, {QStringLiteral("-bbox")}));
    QVERIFY(word.hasMatch());
    // One inch and one and a half inches, in points.
    QVERIFY2(qAbs(word.captured(1).toDouble() - 72) < 1, qPrintable(word.captured(1)));
    // The vertical check allows 3 points of slack, against 1 for the horizontal one.
    QVERIFY2(qAbs(word.captured(2).toDouble() - 108) < 3, qPrintable(word.captured(2)));
}

void PrintTest::lineLongerThan256CharactersIsCut() {
    guitest::CleanState state;
    // Paper wide enough that the window does not wrap the line.
    Options().General.FontSize = 8;
    // An 8-point font and a 40-inch paper width, in twips, keep the 300-character line on one
    // visual line, so the cut seen below comes from printing and not from wrapping.
    Run().PaperWidth = 40 * 1440;
    const QString file = state.Path(QStringLiteral("long.pdf"));
    auto printer = PdfPrinter(file, QPageSize(QSizeF(40, 11), QPageSize::Inch));
    CQuilloryView view(ReportKind::FileListing, 1);
    const QString line = QString(256, QLatin1Char('a')) + QString(44, QLatin1Char('Z'));
    view.setPlainText(line + QStringLiteral("\nshort"));
    ReportPrinter job(view);
    job.BeginPrinting(*printer);
    // The job's lines still hold the whole 300 characters; the cut to 256 happens only when the
    // line is drawn, as the PDF text shows.
    QCOMPARE(job.Lines(), (QStringList{line, QStringLiteral("short")}));

    QVERIFY(PrintReport(view, *printer));
    const QString text = PdfText(file);
    QVERIFY2(text.contains(QString(256, QLatin1Char('a'))), qPrintable(text));
    QVERIFY(!text.contains(QLatin1Char('Z')));
    QVERIFY(text.contains(QStringLiteral("short")));
}

void PrintTest::linesAreWrappedAsTheWindowWrapsThemAtThePaperWidth() {
    guitest::CleanState state;
    // A right margin of 1.5 inches narrows the wrap width below the paper's full width.
    Options().General.SetMargins({720, 720, 2160, 720});
    CQuilloryView view(ReportKind::FileListing, 1);
    QString words;
    // Sixty short words make a line long enough to wrap. The tab row and the run of 200 x
    // characters test wrapping at tabs and inside a single word.
    for (int i = 0; i < 60; ++i) words += QStringLiteral("word%1 ").arg(i);
    view.setPlainText(QStringLiteral("Base directory... /home\n") + words + QStringLiteral("\n\ta\tb\tc\n") +
                      QString(200, QLatin1Char('x')) + QLatin1Char('\n'));
    // A window wider than the paper wraps at the paper width.
    view.resize(3000, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QStringList shown = ViewLines(view);
    QVERIFY(shown.size() > 6);

    ReportPrinter job(view);
    auto printer = PdfPrinter(QString());
    job.BeginPrinting(*printer);
    // The job takes its lines from the view's layout, so its lines and line count equal what the
    // window shows, line for line.
    QCOMPARE(job.Lines(), shown);
    QCOMPARE(job.Values().LineCount, static_cast<int>(shown.size()));
    // A narrow window keeps the paper's line breaks (it scrolls sideways), and so
    // does the printout.
    view.resize(300, 400);
    // The wait gives the view time to lay out again after the resize before its lines are read.
    QTest::qWait(50);
    QCOMPARE(ViewLines(view), shown);
    job.BeginPrinting(*printer);
    QCOMPARE(job.Lines(), shown);
}

void PrintTest::pageSetupShowsAndStoresMargins_data() {
    QTest::addColumn<bool>("metric");
    QTest::addColumn<double>("shown");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QList<double>>("entered");
    QTest::addColumn<QList<int>>("stored");
    QTest::newRow("thousandths of an inch")
        << false << 0.5 << QStringLiteral("in") << QList<double>{1.23, 0.25, 1.0, 0.75}
        << QList<int>{1771, 360, 1440, 1080};
    QTest::newRow("hundredths of a millimetre")
        << true << 12.7 << QStringLiteral("mm") << QList<double>{30.05, 6.35, 25.4, 19.0}
        << QList<int>{1706, 362, 1440, 1077};
}

void PrintTest::pageSetupShowsAndStoresMargins() {
    QFETCH(bool, metric);
    QFETCH(double, shown);
    QFETCH(QString, suffix);
    QFETCH(QList<double>, entered);
    QFETCH(QList<int>, stored);
    guitest::CleanState state;
    Program program(state);
    QVERIFY(program.started);
    // The units are set before the dialog opens, so it shows inches or millimetres and the
    // matching suffix.
    Run().MetricUnits = metric;
    QAction* pageSetup = guitest::MenuAction(program.Frame(), QStringLiteral("&File"), QStringLiteral("Page Set&up..."));
    QVERIFY(pageSetup && pageSetup->isEnabled());

    QList<double> seen;
    QString seenSuffix;
    {
        // Any other modal is closed unanswered, so the check on Seen below catches it.
        ModalAnswerer answerer([&](QWidget* modal) {
            auto* dialog = qobject_cast<QPageSetupDialog*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            // The paper chosen here is the one later reports are wrapped for.
            for (auto* combo : dialog->findChildren<QComboBox*>()) {
                const int a4 = combo->findText(QStringLiteral("A4"));
                if (a4 >= 0) combo->setCurrentIndex(a4);
            }
            const char* names[] = {"leftMargin", "topMargin", "rightMargin", "bottomMargin"};
            for (int i = 0; i < 4; ++i) {
                auto* box = dialog->findChild<QDoubleSpinBox*>(QLatin1String(names[i]));
                // A missing spin box leaves fewer than four values seen, which the comparison of
                // seen below reports as a failure.
                if (!box) break;
                seen << box->value();
                seenSuffix = box->suffix();
                box->setValue(entered[i]);
            }
            dialog->accept();
        });
        pageSetup->trigger();
        // The answerer lists each modal it met by title; exactly one Page Setup dialog must have
        // appeared.
        QCOMPARE(answerer.Seen(), QStringList{QStringLiteral("Page Setup")});
    }
    QCOMPARE(seen, (QList<double>{shown, shown, shown, shown}));
    QCOMPARE(seenSuffix.trimmed(), suffix);

    // The margins are checked three ways: as one rectangle, as the four option fields, and as read
    // back from a profile opened fresh after the dialog.
    const MarginRect margins = Options().General.Margins();
    QCOMPARE((QList<int>{margins.Left, margins.Top, margins.Right, margins.Bottom}), stored);
    const GeneralOptions& general = Options().General;
    QCOMPARE((QList<int>{general.LeftMargin, general.TopMargin, general.RightMargin, general.BottomMargin}), stored);
    auto profile = state.NewProfile();
    QCOMPARE((QList<int>{profile->value(QStringLiteral("General/Left Margin")).toInt(),
                         profile->value(QStringLiteral("General/Top Margin")).toInt(),
                         profile->value(QStringLiteral("General/Right Margin")).toInt(),
                         profile->value(QStringLiteral("General/Bottom Margin")).toInt()}),
             stored);
    // A4 is 210 mm wide; a window opened now wraps at it less the new margins.
    QCOMPARE(Run().PaperWidth, 11906);
    CQuilloryView view(ReportKind::FileListing, 1);
    // The wrap width in view pixels is the paper width less both side margins, in twips, times the
    // view's dpi over 1440.
    QCOMPARE(view.PaperWrapWidth(), (11906 - stored[0] - stored[2]) * view.logicalDpiX() / 1440);

    // The next Page Setup shows the stored values, rounded.
    seen.clear();
    ModalAnswerer again([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QPageSetupDialog*>(modal)) {
            if (auto* box = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("leftMargin"))) seen << box->value();
            dialog->reject();
        }
    });
    pageSetup->trigger();
    // The next dialog shows the stored twips converted back and rounded: 1706 twips comes back as
    // 30.1 mm, not the 30.05 entered, and 1771 comes back as 1.23 inches.
    QCOMPARE(seen, QList<double>{metric ? 30.1 : 1.23});
}

void PrintTest::pageSetupCancelChangesNothing() {
    guitest::CleanState state;
    Program program(state);
    QVERIFY(program.started);
    ModalAnswerer answerer([](QWidget* modal) {
        // The edit is made before the reject, so the checks below show that Cancel throws the edit
        // away.
        if (auto* box = modal->findChild<QDoubleSpinBox*>(QStringLiteral("leftMargin"))) box->setValue(2.0);
        static_cast<QDialog*>(modal)->reject();
    });
    QVERIFY(!program.app.Printing().PageSetup(program.Frame()));
    QCOMPARE(answerer.Seen(), QStringList{QStringLiteral("Page Setup")});
    QCOMPARE(Options().General.LeftMargin, 720);
    // 12240 twips is 8.5 inches, Letter's width, unchanged by the cancelled A4-free dialog.
    QCOMPARE(Run().PaperWidth, 12240);
    QVERIFY(!state.NewProfile()->contains(QStringLiteral("General/Left Margin")));
}

void PrintTest::fileMenuPrintsAndPreviewsTheActiveReport() {
    guitest::CleanState state;
    Program program(state);
    QVERIFY(program.started);
    CMainFrame* frame = program.Frame();
    QAction* print = guitest::MenuAction(frame, QStringLiteral("&File"), QStringLiteral("&Print..."));
    QAction* preview = guitest::MenuAction(frame, QStringLiteral("&File"), QStringLiteral("Print Pre&view"));
    QVERIFY(print && preview);
    // Print and Preview stay disabled until a report view exists.
    QVERIFY(!print->isEnabled());
    QVERIFY(!preview->isEnabled());

    CQuilloryView* view = frame->CreateReportView(ReportKind::FileListing);
    frame->AddView(view);
    QVERIFY(print->isEnabled());
    QVERIFY(preview->isEnabled());
    QPrinter& printer = program.app.Printing().Printer();
    // Without an installed printer jobs go to PDF files on Letter paper.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::Letter);
    }
    // Set to PDF even when a real printer is installed, so the job below writes a file instead.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const int perPage = LinesPerPage(*view, printer);
    // One line more than a page holds, so both the preview and the printout must have exactly two
    // pages.
    view->setPlainText(NumberedLines(perPage + 1));

    int previewPages = 0;
    bool previewPageSetupShown = true;
    QString pageShownAfterNext;
    {
        ModalAnswerer answerer([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<ReportPreview*>(modal)) {
                QSignalSpy finished(dialog, &ReportPreview::LayoutFinished);
                // The test waits only while layout is still running; a LayoutFinished signal
                // already sent would never reach the spy.
                if (dialog->LayingOut()) finished.wait(10000);
                previewPages = dialog->PageCount();
                // Page Down is a key of the preview's window: it must have the keyboard.
                dialog->activateWindow();
                // The key is sent only if the preview window became active; otherwise CurrentPage
                // stays at 1 and the check of the page shown fails.
                if (QTest::qWaitForWindowActive(dialog)) QTest::keyClick(dialog, Qt::Key_PageDown);
                pageShownAfterNext = QString::number(dialog->CurrentPage());
                // Margins are set in File > Page Setup only.
                previewPageSetupShown = false;
                for (QAction* action : modal->findChildren<QAction*>()) {
                    if (action->text().contains(QStringLiteral("setup"), Qt::CaseInsensitive) && action->isVisible())
                        previewPageSetupShown = true;
                }
            }
            // Every modal is closed after inspection, so trigger returns.
            modal->close();
        });
        preview->trigger();
        QCOMPARE(answerer.Seen().size(), 1);
    }
    QCOMPARE(previewPages, 2);
    QCOMPARE(pageShownAfterNext, QStringLiteral("2"));
    QVERIFY(!previewPageSetupShown);

    const QString file = state.Path(QStringLiteral("Report1.pdf"));
    printer.setOutputFileName(file);
    // The print dialog is accepted as it stands; its output file is the one set on the shared
    // printer above.
    ModalAnswerer answerer([](QWidget* modal) {
        if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
            dialog->accept();
        } else {
            modal->close();
        }
    });
    print->trigger();
    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(PdfPages(file), 2);
    // The job takes its document name from the view's title, Report1.
    QCOMPARE(printer.docName(), QStringLiteral("Report1"));
}

// The lines of a report still coming into its window would change under the job.
void PrintTest::aReportStillLoadingIsNotPrinted() {
    guitest::CleanState state;
    Program program(state);
    QVERIFY(program.started);
    CMainFrame* frame = program.Frame();
    CQuilloryView* view = frame->CreateReportView(ReportKind::FileListing);
    frame->AddView(view);
    // The loading goes on while the message is shown, so each command gets a text
    // that takes far longer to load than the answer to its message takes to come.
    const QByteArray text = NumberedLines(400000).toUtf8();
    // OK is pressed on each message, and each message's text is recorded for the check below.
    ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::Ok));
    view->LoadReportText(text);
    QVERIFY(view->IsLoading());
    program.app.Printing().Preview(view, frame);
    // Loading starts again before Print, so that command also meets a report still loading,
    // whatever happened during the first message.
    view->LoadReportText(text);
    QVERIFY(view->IsLoading());
    // Print refuses and returns false; Preview, called above, shows the same message.
    QVERIFY(!program.app.Printing().Print(view, frame));
    const QString told = QStringLiteral("Report1 is still being loaded. Print it when it is complete.");
    QCOMPARE(answerer.Seen(), (QStringList{told, told}));
    QSignalSpy loaded(view, &CQuilloryView::LoadFinished);
    // The test waits for loading to end before the view is destroyed, unless it has already ended.
    QVERIFY(!view->IsLoading() || loaded.wait(30000));
}

QTEST_MAIN(PrintTest)
#include "print_test.moc"
