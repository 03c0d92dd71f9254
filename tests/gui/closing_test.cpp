// Closing the program with edited reports open: every edited report is asked about
// in turn, one Cancel keeps every window as it was, and Ctrl+W hands the keyboard
// to the window used last.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include "support/gui_support.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/report_view.h"

using namespace quillory;
using namespace quillory::ui;
using quillory::guitest::ModalAnswerer;

namespace {

// "yes", "no", "cancel" press that button; "esc" presses Esc on the question.
void Answer(QWidget* modal, const QString& answer) {
    if (answer == QLatin1String("esc")) {
        QTest::keyClick(modal, Qt::Key_Escape);
        return;
    }
    // Any other text presses Cancel, including the empty string that answers.value gives once the
    // list is used up.
    const auto button = answer == QLatin1String("yes") ? QMessageBox::Yes
                        : answer == QLatin1String("no") ? QMessageBox::No
                                                        : QMessageBox::Cancel;
    ModalAnswerer::Press(button)(modal);
}

}  // namespace

// Each private slot is a QtTest test function; oneCancelKeepsEveryWindow_data supplies its rows.
class ClosingTest : public QObject {
    Q_OBJECT

private slots:
    void oneCancelKeepsEveryWindow_data();
    void oneCancelKeepsEveryWindow();
    void logoutAsksLikeExit();
    void closingAWindowActivatesTheOneUsedLast();
};

void ClosingTest::oneCancelKeepsEveryWindow_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("firstSaved");

    const QStringList cancel{QStringLiteral("cancel")};
    // Columns: how the close starts, the answers in order, whether everything closes, and whether
    // first.txt exists afterwards. For example "Yes, then Cancel" saves first.txt yet closes
    // nothing.
    QTest::newRow("close box, Cancel") << "close" << cancel << false << false;
    QTest::newRow("Exit, Cancel") << "exit" << cancel << false << false;
    QTest::newRow("Exit, Esc") << "exit" << QStringList{QStringLiteral("esc")} << false << false;
    QTest::newRow("No, then Cancel") << "close" << QStringList{"no", "cancel"} << false << false;
    QTest::newRow("Yes, then Cancel") << "exit" << QStringList{"yes", "cancel"} << false << true;
    QTest::newRow("No, No") << "close" << QStringList{"no", "no"} << true << false;
    QTest::newRow("Yes, No") << "exit" << QStringList{"yes", "no"} << true << true;
}

void ClosingTest::oneCancelKeepsEveryWindow() {
    QFETCH(QString, how);
    QFETCH(QStringList, answers);
    QFETCH(bool, closes);
    QFETCH(bool, firstSaved);

    guitest::CleanState state;
    guitest::Program program(state);
    QVERIFY(program.started);
    CMainFrame* frame = program.Frame();

    // An edited report that has a file, an unedited file opened from disk, and an
    // edited untitled report.
    const QString firstFile = state.Path(QStringLiteral("first.txt"));
    CQuilloryView* first = frame->CreateReportView(ReportKind::FileListing);
    frame->AddView(first);
    // The path is set but the file is not written, so its existence later shows whether Yes saved
    // it.
    first->SetFilePath(firstFile);
    first->insertPlainText(QStringLiteral("first report"));
    // The report opened from disk is unedited and is never asked about.
    guitest::MakeFiles(state.Path(QString()), {{QStringLiteral("opened.txt"), "from disk\r\n"}});
    QVERIFY(program.app.OpenDocumentFile(state.Path(QStringLiteral("opened.txt"))));
    CQuilloryView* second = frame->CreateReportView(ReportKind::DirectorySize);
    frame->AddView(second);
    second->insertPlainText(QStringLiteral("second report"));
    // A QPointer turns null when its window is deleted, which is how closing is checked.
    QList<QPointer<QWidget>> windows;
    for (QMdiSubWindow* sub : frame->MdiArea()->subWindowList()) windows << sub;
    QCOMPARE(windows.size(), 3);

    QSignalSpy closed(frame, &CMainFrame::Closed);
    int next = 0;
    // Each modal takes the next answer; next is reset before the second close.
    ModalAnswerer answerer([&](QWidget* modal) { Answer(modal, answers.value(next++)); });
    if (how == QLatin1String("exit")) {
        QAction* exit = guitest::MenuAction(frame, QStringLiteral("&File"), QStringLiteral("E&xit"));
        QVERIFY(exit);
        exit->trigger();
    } else {
        frame->close();
    }

    QStringList asked{QStringLiteral("Save changes to first.txt?")};
    // The second question comes only when the first answer did not cancel.
    if (answers.size() > 1) asked << QStringLiteral("Save changes to Report2?");
    QCOMPARE(answerer.Seen(), asked);
    QCOMPARE(QFileInfo::exists(firstFile), firstSaved);
    if (closes) {
        QCOMPARE(closed.size(), 1);
        // Polls until every window is gone, since deletion can happen after close returns.
        for (const QPointer<QWidget>& window : windows) QTRY_VERIFY(!window);
        return;
    }
    QCOMPARE(closed.size(), 0);
    QVERIFY(frame->isVisible());
    for (const QPointer<QWidget>& window : windows) QVERIFY(window && window->isVisible());
    // The first report stays modified unless Yes saved it.
    QCOMPARE(first->document()->isModified(), !firstSaved);
    QVERIFY(second->document()->isModified());

    // The answers given before the Cancel are not remembered: the next close asks again.
    answers = QStringList{QStringLiteral("cancel")};
    next = 0;
    frame->close();
    // Seen keeps the questions of both closes, so the second close asked exactly one.
    QCOMPARE(answerer.Seen().size(), asked.size() + 1);
    QCOMPARE(closed.size(), 0);
}

// The session's question cannot be made here without a session manager; the frame
// answers it with the same round of questions, which closes nothing.
void ClosingTest::logoutAsksLikeExit() {
    guitest::CleanState state;
    guitest::Program program(state);
    QVERIFY(program.started);
    CMainFrame* frame = program.Frame();
    for (int i = 0; i < 2; ++i) {
        CQuilloryView* view = frame->CreateReportView(ReportKind::FileListing);
        frame->AddView(view);
        view->insertPlainText(QStringLiteral("edited"));
    }
    {
        ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::Cancel));
        QVERIFY(!frame->AskToSaveAll());
        QCOMPARE(answerer.Seen(), QStringList{QStringLiteral("Save changes to Report1?")});
    }
    ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::No));
    QVERIFY(frame->AskToSaveAll());
    QCOMPARE(answerer.Seen(), (QStringList{QStringLiteral("Save changes to Report1?"),
                                           QStringLiteral("Save changes to Report2?")}));
    QCOMPARE(frame->Views().size(), 2);
}

// Three fresh reports, Report1 to Report3, of which only the first is edited.
void ClosingTest::closingAWindowActivatesTheOneUsedLast() {
    guitest::CleanState state;
    guitest::Program program(state);
    QVERIFY(program.started);
    CMainFrame* frame = program.Frame();
    QList<CQuilloryView*> views;
    for (int i = 0; i < 3; ++i) {
        views << frame->CreateReportView(ReportKind::FileListing);
        frame->AddView(views.last());
    }
    views[0]->insertPlainText(QStringLiteral("edited"));
    // Used in the order Report1, Report3, Report2: closing Report2 goes back to Report1.
    frame->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(views[0]->parentWidget()));
    frame->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(views[2]->parentWidget()));
    frame->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(views[1]->parentWidget()));
    frame->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(views[0]->parentWidget()));
    frame->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(views[1]->parentWidget()));
    QAction* close = guitest::MenuAction(frame, QStringLiteral("&File"), QStringLiteral("&Close"));
    QVERIFY(close);
    close->trigger();
    // Polls because the switch to the other window may happen after trigger returns.
    QTRY_COMPARE(frame->ActiveView(), views[0]);
    // Its title keeps the mark of its unsaved edits.
    QTRY_VERIFY(frame->isWindowModified());
    // "[*]" is the place Qt fills with the modified mark when the window is marked modified.
    QCOMPARE(frame->windowTitle(), QStringLiteral("Quillory - Report1[*]"));
}

QTEST_MAIN(ClosingTest)
#include "closing_test.moc"
