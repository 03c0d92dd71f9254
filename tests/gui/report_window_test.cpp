// A report made in the window: the same text as the batch run of the same options,
// the work file handed over and emptied, and what a user does with the window.
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "core/globals.h"
#include "report/report_output.h"
#include "report/report_pipeline.h"
#include "support/gui_support.h"
#include "ui/dialogs/report_options_dlgs.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/quillory_app.h"
#include "ui/shell/report_selection_dlg.h"
#include "ui/shell/report_view.h"

using namespace quillory;
using namespace quillory::ui;
using quillory::guitest::ModalAnswerer;

namespace {

using guitest::Program;

// The report the batch run writes with the current options.
QByteArray BatchReport(const QString& file) {
    // Saves the window's work file, points the run at the given file in batch mode, empties it and
    // asks for tab titles, so the file holds just this report with its titles. Afterwards the
    // interactive work file, batch mode off and a pending tab header are restored, so later window
    // reports in the same test start as they would without a batch run.
    RunState& run = Run();
    const std::string interactiveWorkFile = run.ReportWorkFile;
    run.BatchMode = true;
    run.ReportWorkFile = file.toStdString();
    TruncateReportFile(run.ReportWorkFile);
    run.TabHeaderPending = true;
    ProduceReport(ProcessContext());
    run.BatchMode = false;
    run.ReportWorkFile = interactiveWorkFile;
    run.TabHeaderPending = true;
    // The file is read back only after the run state has been restored, so a failed read cannot
    // leave the program in batch mode.
    return guitest::ReadAll(file);
}

// Runs start and returns the view carried by the first ReportFinished signal, or nullptr if none
// arrives within 120000 ms; callers must QVERIFY the result. The spy is made before start is
// called so a signal sent during start is still caught.
CQuilloryView* WaitForReport(CMainFrame* frame, const std::function<void()>& start) {
    QSignalSpy finished(frame, &CMainFrame::ReportFinished);
    start();
    if (!finished.wait(120000)) return nullptr;
    // The view is the first argument of the first emission; any later emissions are ignored.
    return finished.constFirst().constFirst().value<CQuilloryView*>();
}

void SetFileListing(const QString& base, ReportFormat format) {
    // The listing options are global, so both the batch run above and the window run read whatever
    // is set here.
    FileListingOptions& listing = Options().FileListing;
    listing.BaseDirectory = base.toStdString();
    // Subdirectories and directory lines are switched on so that the nested files made by the
    // tests appear in the report.
    listing.IncludeSubdirectories = true;
    listing.ShowDirectories = true;
    listing.ReportFormat = format;
}

}  // namespace

// Each private slot is a test; a slot ending in _data supplies the rows for the test of the same
// name.
class ReportWindowTest : public QObject {
    Q_OBJECT

private slots:
    void reportFromSelectionEqualsBatchReport_data();
    void reportFromSelectionEqualsBatchReport();
    void reportTextConversions_data();
    void reportTextConversions();
    void saveWritesTheText();
    void findPastLastMatchTellsTheUser();
    void fontSizeGivesPoints_data();
    void fontSizeGivesPoints();
    void largeReportAsksAndCancelLeavesCancellationLine();
    void progressBarForScanAndForLongReports_data();
    void progressBarForScanAndForLongReports();
    void escapePressedBeforeAReportDoesNotStopIt();
    void closingAFinishedReportAsksToSave();
    void openedFileIsNotModifiedAndRunsNoWriter();
    void reportMenusFollowTheActiveWindow();
    void escapeCommandSetsTheFlag();
};

void ReportWindowTest::reportFromSelectionEqualsBatchReport_data() {
    QTest::addColumn<int>("format");
    // The format goes through the table as an int and is cast back to ReportFormat in the test.
    QTest::newRow("regular") << static_cast<int>(ReportFormat::Regular);
    QTest::newRow("tab-delimited") << static_cast<int>(ReportFormat::TabDelimited);
    QTest::newRow("JSON Lines") << static_cast<int>(ReportFormat::JsonLines);
}

void ReportWindowTest::reportFromSelectionEqualsBatchReport() {
    QFETCH(int, format);
    guitest::CleanState state;
    Program program(state);
    QVERIFY(program.started);
    const QString tree = state.Path(QStringLiteral("tree"));
    // The tree has a nested directory and a name with a non-ASCII letter and a space, so
    // conversion of names and paths is checked in every format.
    guitest::MakeFiles(tree, {{QStringLiteral("a.txt"), "abc"},
                              {QStringLiteral("sub/b.log"), "12345"},
                              {QStringLiteral("sub/caf\u00e9 menu.txt"), "x"}});
    SetFileListing(tree, static_cast<ReportFormat>(format));
    // The expected bytes come from the batch run with the same options, before any window report
    // is made.
    const QByteArray expected = BatchReport(state.Path(QStringLiteral("batch.txt")));
    // A check that the batch report is not empty and reaches the subdirectory; without it an empty
    // report would match an empty window.
    QVERIFY(expected.contains("b.log"));

    // Twice in a row: each report stands alone (a tab-delimited one keeps its titles).
    for (int round = 1; round <= 2; ++round) {
        // Answers the dialogs in the order they appear: the report kind is chosen in the first,
        // and the second is accepted with its current options.
        ModalAnswerer chooser([](QWidget* modal) {
            if (auto* selection = qobject_cast<CReportSelectionDlg*>(modal))
                selection->Button(ReportKind::FileListing)->click();
            else if (auto* options = qobject_cast<CFileListingDlg*>(modal))
                options->OkButton()->click();
        });
        CQuilloryView* view = WaitForReport(program.Frame(), [&] { program.app.OnFileNew(); });
        QVERIFY(view);
        // The two dialog titles must be seen in this order and no other dialog may appear.
        QCOMPARE(chooser.Seen(), (QStringList{QStringLiteral("Report Selection"), QStringLiteral("File Listing Options")}));
        // The window shows the batch bytes after conversion to text, which turns CR LF into LF
        // (see the conversion rows below).
        QCOMPARE(view->toPlainText(), ReportTextFromBytes(expected));
        // Saved as the batch run writes it: text reports with CR LF, JSON Lines with LF.
        QCOMPARE(view->BytesToSave(), expected);
        // A fresh report counts as modified although it was loaded from the work file, so closing
        // it asks to save.
        QVERIFY(view->document()->isModified());
        QVERIFY(view->LoadedFromFile());
        QVERIFY(!view->HoldsScanner());
        // Report numbers count up across rounds: the first round gives Report1, the second
        // Report2.
        QCOMPARE(view->Title(), QStringLiteral("Report%1").arg(round));
        QCOMPARE(program.Frame()->windowTitle(), QStringLiteral("Quillory - Report%1[*]").arg(round));
        // The work file is emptied once its text is in the window, so the next report does not
        // append to the last.
        QCOMPARE(QFileInfo(QString::fromStdString(Run().ReportWorkFile)).size(), 0);
        // The pending tab header is set again after each report, so a second tab-delimited report
        // also gets its titles.
        QVERIFY(Run().TabHeaderPending);
        // No progress bar is left in the frame once the report is shown.
        QVERIFY(!program.Frame()->ProgressBar());
    }
}

void ReportWindowTest::reportTextConversions_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("saved");
    // Reading drops the CR of each CR LF; saving puts it back, and LF is written as CR LF even
    // when the last line has no line end ("a\nb" gives "a\r\nb").
    QTest::newRow("CR LF lines") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF lines are saved with CR LF") << QByteArray("a\nb") << QStringLiteral("a\nb")
                                                   << QByteArray("a\r\nb");
    QTest::newRow("UTF-8 name") << QByteArray("caf\xc3\xa9\r\n") << QStringLiteral("caf\u00e9\n")
                                << QByteArray("caf\xc3\xa9\r\n");
    // A byte that is not valid UTF-8 becomes U+FFFD in the text, and saving writes that character
    // as its UTF-8 bytes EF BF BD, not the original byte.
    QTest::newRow("invalid byte shown as replacement")
        << QByteArray("x\xffy") << QStringLiteral("x\ufffdy") << QByteArray("x\xef\xbf\xbdy");
}

void ReportWindowTest::reportTextConversions() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, saved);
    QCOMPARE(ReportTextFromBytes(bytes), text);
    // The two conversions are checked separately, so a round trip that loses data is caught even
    // if each direction is self-consistent.
    QCOMPARE(ReportBytesFromText(text), saved);
}

void ReportWindowTest::saveWritesTheText() {
    guitest::CleanState state;
    Program program(state);
    QVERIFY(program.started);
    const QString tree = state.Path(QStringLiteral("tree"));
    guitest::MakeFiles(tree, {{QStringLiteral("one.txt"), "1"}, {QStringLiteral("two.txt"), "22"}});
    SetFileListing(tree, ReportFormat::Regular);
    CQuilloryView* view =
        WaitForReport(program.Frame(), [&] { program.app.RunNewReport(ReportKind::FileListing); });
    QVERIFY(view);
    // Appending text marks the document modified and adds a non-ASCII character to check how it is
    // encoded on save.
    view->appendPlainText(QStringLiteral("Checked by hand \u2714"));

    const QString saved = state.Path(QStringLiteral("Report1.txt"));
    QVERIFY(view->SaveFile(saved));
    const QByteArray bytes = guitest::ReadAll(saved);
    // The saved bytes are exactly the current text passed through the same conversion a save uses.
    QCOMPARE(bytes, ReportBytesFromText(view->toPlainText()));
    // The check mark U+2714 must appear as its three UTF-8 bytes E2 9C 94, and the appended line
    // has no line end after it.
    QVERIFY(bytes.endsWith("Checked by hand \xe2\x9c\x94"));
    // A successful save clears the modified flag, renames the window to the file name and puts the
    // absolute path first in the recent list.
    QVERIFY(!view->document()->isModified());
    QCOMPARE(view->Title(), QStringLiteral("Report1.txt"));
    QCOMPARE(program.app.Recent().Entries().value(0), QFileInfo(saved).absoluteFilePath());

    // A save that cannot be done says so and leaves the window as it was.
    view->appendPlainText(QStringLiteral("more"));
    // Presses OK on the message box the failed save is expected to show.
    ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::Ok));
    // The save fails because the target directory does not exist.
    QVERIFY(!view->SaveFile(state.Path(QStringLiteral("missing/dir/r.txt"))));
    QCOMPARE(answerer.Seen().size(), 1);
    QVERIFY(answerer.Seen().constFirst().startsWith(QStringLiteral("Cannot write file")));
    // After the failure the document is still modified and the title is still the last saved name.
    QVERIFY(view->document()->isModified());
    QCOMPARE(view->Title(), QStringLiteral("Report1.txt"));
}

void ReportWindowTest::findPastLastMatchTellsTheUser() {
    guitest::CleanState state;
    // A view made on its own, without the program's frame, is enough to test searching.
    CQuilloryView view(ReportKind::FileListing, 1);
    view.setPlainText(QStringLiteral("alpha\nbeta\nalpha gamma\n"));
    ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::Ok));
    QVERIFY(view.FindText(QStringLiteral("alpha"), {}));
    QCOMPARE(view.textCursor().blockNumber(), 0);
    QVERIFY(view.FindText(QStringLiteral("alpha"), {}));
    QCOMPARE(view.textCursor().blockNumber(), 2);
    QVERIFY(answerer.Seen().isEmpty());
    // A search past the last match returns false and shows one message.
    QVERIFY(!view.FindText(QStringLiteral("alpha"), {}));
    QCOMPARE(answerer.Seen(), QStringList{QStringLiteral("Quillory has finished searching the report.")});
    // The last match stays selected.
    QCOMPARE(view.textCursor().selectedText(), QStringLiteral("alpha"));
}

void ReportWindowTest::fontSizeGivesPoints_data() {
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<double>("points");
    // Every size maps to the same points except 11, which maps to 11.3.
    QTest::newRow("8") << 8 << 8.0;
    QTest::newRow("9") << 9 << 9.0;
    QTest::newRow("10") << 10 << 10.0;
    QTest::newRow("11 is 11.3") << 11 << 11.3;
    QTest::newRow("12") << 12 << 12.0;
}

void ReportWindowTest::fontSizeGivesPoints() {
    QFETCH(int, fontSize);
    QFETCH(double, points);
    guitest::CleanState state;
    Options().General.FontSize = fontSize;
    CQuilloryView view(ReportKind::FileListing, 1);
    QCOMPARE(view.font().pointSizeF(), points);
    // Report windows use a fixed-pitch font.
    QVERIFY(view.font().fixedPitch());
    // Windows already open keep their size.
    Options().General.FontSize = fontSize == 8 ? 12 : 8;
    QCOMPARE(view.font().pointSizeF(), points);
}

void ReportWindowTest::largeReportAsksAndCancelLeavesCancellationLine() {
    guitest::CleanState state;
    Program program(state);
    QVERIFY(program.started);
    const QString tree = state.Path(QStringLiteral("many"));
    // 50,001 files is one more than the count that is written without asking.
    guitest::MakeManyFiles(tree, 50001);
    SetFileListing(tree, ReportFormat::Regular);
    // Cleared here so the check below shows that a cancelled report does not set it back.
    Run().TabHeaderPending = false;

    {
        // Presses Cancel on the large-report question.
        ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::Cancel));
        CQuilloryView* view =
            WaitForReport(program.Frame(), [&] { program.app.RunNewReport(ReportKind::FileListing); });
        QVERIFY(view);
        QCOMPARE(answerer.Seen(),
                 QStringList{QStringLiteral(
                     "50,001 items were found that met your search criteria.\n"
                     "This report could take several minutes to generate.\n\n"
                     "Click OK to proceed.\n"
                     "(You can terminate the report generation process\n"
                     "at any time by pressing the Esc key.)\n\n"
                     "Click Cancel to cancel this report now.")});
        // A cancelled report shows only the cancellation line, is not modified and so is not
        // offered for saving.
        QCOMPARE(view->toPlainText(), QStringLiteral("File Listing cancelled."));
        QVERIFY(!view->document()->isModified());
        // The cancelled window still holds its scanner and was not loaded from the work file,
        // unlike a finished report.
        QVERIFY(view->HoldsScanner());
        QVERIFY(!view->LoadedFromFile());
        QCOMPARE(QFileInfo(QString::fromStdString(Run().ReportWorkFile)).size(), 0);
        QVERIFY(!Run().TabHeaderPending);
        QVERIFY(!program.Frame()->ProgressBar());
    }

    // 50,000 items are written without a question.
    QVERIFY(QFile::remove(QDir(tree).filePath(QStringLiteral("f00000"))));
    // Cancel would stop the report if a question were asked, so an empty answer list and a full
    // report together show that none was.
    ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::Cancel));
    CQuilloryView* view = WaitForReport(program.Frame(), [&] { program.app.RunNewReport(ReportKind::FileListing); });
    QVERIFY(view);
    QVERIFY(answerer.Seen().isEmpty());
    QVERIFY(view->document()->isModified());
    QVERIFY(view->toPlainText().contains(QStringLiteral("50,000 FILES")));
    // Report2, because the cancelled window above took Report1.
    QCOMPARE(view->Title(), QStringLiteral("Report2"));
}

void ReportWindowTest::progressBarForScanAndForLongReports_data() {
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("bars");
    // 500 is the boundary: the scan always gets a progress bar, and writing gets a second one only
    // above 500 items.
    QTest::newRow("500 items: the scan only") << 500 << 1;
    QTest::newRow("501 items: the scan and the writing") << 501 << 2;
}

void ReportWindowTest::progressBarForScanAndForLongReports() {
    QFETCH(int, files);
    QFETCH(int, bars);
    guitest::CleanState state;
    Program program(state);
    QVERIFY(program.started);
    const QString tree = state.Path(QStringLiteral("tree"));
    guitest::MakeManyFiles(tree, files);
    SetFileListing(tree, ReportFormat::Regular);
    // Counts every progress bar begun during the run, whether or not it is still shown at the end.
    QSignalSpy begun(program.Frame(), &CMainFrame::ProgressBegun);
    CQuilloryView* view = WaitForReport(program.Frame(), [&] { program.app.RunNewReport(ReportKind::FileListing); });
    QVERIFY(view);
    QCOMPARE(begun.size(), bars);
    // Gone once the report is in its window.
    QVERIFY(!program.Frame()->ProgressBar());
}

void ReportWindowTest::escapePressedBeforeAReportDoesNotStopIt() {
    guitest::CleanState state;
    Program program(state);
    QVERIFY(program.started);
    const QString tree = state.Path(QStringLiteral("tree"));
    guitest::MakeManyFiles(tree, 3);
    SetFileListing(tree, ReportFormat::Regular);
    // The cancel flag is set before the report starts, as if Esc had been pressed earlier.
    ProcessContext().Control.Cancel = true;
    CQuilloryView* view = WaitForReport(program.Frame(), [&] { program.app.RunNewReport(ReportKind::FileListing); });
    QVERIFY(view);
    // The report still lists all 3 files and has no termination line, so a flag set beforehand
    // does not stop a new report.
    QVERIFY(view->toPlainText().contains(QStringLiteral("3 FILES")));
    QVERIFY(!view->toPlainText().contains(QStringLiteral("(Processing terminated by Esc key)")));
}

void ReportWindowTest::closingAFinishedReportAsksToSave() {
    guitest::CleanState state;
    Program program(state);
    QVERIFY(program.started);
    const QString tree = state.Path(QStringLiteral("tree"));
    guitest::MakeManyFiles(tree, 2);
    SetFileListing(tree, ReportFormat::Regular);
    CQuilloryView* view = WaitForReport(program.Frame(), [&] { program.app.RunNewReport(ReportKind::FileListing); });
    QVERIFY(view);
    // The view's parent is the MDI subwindow; QPointer becomes null once that window is deleted.
    QPointer<QWidget> window = view->parentWidget();
    {
        ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::Cancel));
        // Cancel on the save question refuses the close and leaves the window visible.
        QVERIFY(!window->close());
        QCOMPARE(answerer.Seen(), QStringList{QStringLiteral("Save changes to Report1?")});
        QVERIFY(window && window->isVisible());
    }
    ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::No));
    // No closes the window without saving; the question is asked once.
    QVERIFY(window->close());
    QCOMPARE(answerer.Seen().size(), 1);
    // Deletion happens later in the event loop, so the test waits for the pointer to go null.
    QTRY_VERIFY(!window);
    QVERIFY(program.Frame()->Views().isEmpty());
}

void ReportWindowTest::openedFileIsNotModifiedAndRunsNoWriter() {
    guitest::CleanState state;
    Program program(state);
    QVERIFY(program.started);
    const QString file = state.Path(QStringLiteral("old report.txt"));
    // The file has CR LF line ends, which must be shown as LF.
    guitest::MakeFiles(state.Path(QString()), {{QStringLiteral("old report.txt"), "line 1\r\nline 2\r\n"}});
    QVERIFY(program.app.OpenDocumentFile(file));
    CQuilloryView* view = program.Frame()->ActiveView();
    QVERIFY(view);
    QCOMPARE(view->toPlainText(), QStringLiteral("line 1\nline 2\n"));
    // A file opened from disk is not modified, and no scanner is held because no report was run.
    QVERIFY(!view->document()->isModified());
    QVERIFY(!view->HoldsScanner());
    QCOMPARE(program.Frame()->windowTitle(), QStringLiteral("Quillory - old report.txt[*]"));
    // Opening it again shows the same window.
    QVERIFY(program.app.OpenDocumentFile(file));
    QCOMPARE(program.Frame()->Views().size(), 1);

    // A missing file is told and leaves no window and no recent entry behind.
    ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::Ok));
    // Opening a file that does not exist returns false after one message.
    QVERIFY(!program.app.OpenDocumentFile(state.Path(QStringLiteral("gone.txt"))));
    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(program.Frame()->Views().size(), 1);
    // The recent list holds only the file that opened, as an absolute path.
    QCOMPARE(program.app.Recent().Entries(), QStringList{QFileInfo(file).absoluteFilePath()});
}

void ReportWindowTest::reportMenusFollowTheActiveWindow() {
    guitest::CleanState state;
    Program program(state);
    QVERIFY(program.started);
    CMainFrame* frame = program.Frame();
    // Collects the titles of the visible menu bar actions; hidden menus are left out.
    auto menuTitles = [frame] {
        QStringList titles;
        for (QAction* action : frame->menuBar()->actions()) {
            if (action->isVisible()) titles << action->text();
        }
        return titles;
    };
    // With no report window, Edit and Window are hidden.
    QCOMPARE(menuTitles(), (QStringList{"&File", "&View", "&Options", "&Help"}));
    QCOMPARE(frame->windowTitle(), QStringLiteral("Quillory"));
    CQuilloryView* view = frame->CreateReportView(ReportKind::FileListing);
    // Adding a view shows Edit and Window and puts the report's name and the [*] modified marker
    // in the caption.
    frame->AddView(view);
    QCOMPARE(menuTitles(), (QStringList{"&File", "&Edit", "&View", "&Options", "&Window", "&Help"}));
    QCOMPARE(frame->windowTitle(), QStringLiteral("Quillory - Report1[*]"));
    // A maximised report window keeps the same caption.
    view->parentWidget()->showMaximized();
    QCOMPARE(frame->windowTitle(), QStringLiteral("Quillory - Report1[*]"));
    view->parentWidget()->close();
    // The menus go back only after the closed window is gone, so the check retries until they do.
    QTRY_COMPARE(menuTitles(), (QStringList{"&File", "&View", "&Options", "&Help"}));
}

void ReportWindowTest::escapeCommandSetsTheFlag() {
    guitest::CleanState state;
    Program program(state);
    QVERIFY(program.started);
    QVERIFY(!ProcessContext().Control.Cancel);
    // The frame must be the active window for the key press to reach its Esc command.
    program.Frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(program.Frame()));
    QTest::keyClick(program.Frame(), Qt::Key_Escape);
    // Esc sets the same global cancel flag that report generation reads.
    QVERIFY(ProcessContext().Control.Cancel);
}

QTEST_MAIN(ReportWindowTest)
#include "report_window_test.moc"
