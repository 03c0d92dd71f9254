// Find in a report window: what the search says when it ends, wrap-around, and the
// keyboard staying with the Find dialog so that keys meant for it never edit a report.
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>

#include "support/gui_support.h"
#include "ui/shell/find_dialog.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/report_view.h"

using namespace quillory;
using namespace quillory::ui;
using quillory::guitest::ModalAnswerer;

namespace {

const QString kText = QStringLiteral("alpha\nbeta\nalpha gamma\ndelta\n");
// This message appears when a search without wrap passes the last match in its direction.
const QString kFinished = QStringLiteral("Quillory has finished searching the report.");

}  // namespace

class FindTest : public QObject {
    Q_OBJECT

private slots:
    void searchEnds_data();
    void searchEnds();
    void keyboardStaysWithFind();
};

// Each search starts with the cursor on line `fromLine` (counted from 0).
void FindTest::searchEnds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("fromLine");
    QTest::addColumn<int>("foundLine");  // -1: nothing found
    QTest::addColumn<QString>("message");

    QTest::newRow("down, next match") << "alpha" << false << true << 1 << 2 << QString();
    QTest::newRow("down, wraps to the top") << "alpha" << false << true << 3 << 0 << QString();
    QTest::newRow("up, wraps to the bottom") << "gamma" << true << true << 0 << 2 << QString();
    // A term that exists but lies behind the direction of search gives the finished message. A
    // term found nowhere gives the not-found message whether or not wrap is on.
    QTest::newRow("down past the last match, no wrap") << "alpha" << false << false << 3 << -1 << kFinished;
    QTest::newRow("up past the first match, no wrap") << "delta" << true << false << 1 << -1 << kFinished;
    QTest::newRow("nowhere, wrap") << "omega" << false << true << 0 << -1
                                   << QStringLiteral("\"omega\" was not found in the report.");
    QTest::newRow("nowhere, no wrap") << "omega" << false << false << 2 << -1
                                      << QStringLiteral("\"omega\" was not found in the report.");
}

void FindTest::searchEnds() {
    QFETCH(QString, text);
    QFETCH(bool, backward);
    QFETCH(bool, wrap);
    QFETCH(int, fromLine);
    QFETCH(int, foundLine);
    QFETCH(QString, message);

    guitest::CleanState state;
    CQuilloryView view(ReportKind::FileListing, 1);
    view.setPlainText(kText);
    // The cursor is placed at the start of line fromLine before each search.
    QTextCursor start(view.document()->findBlockByNumber(fromLine));
    view.setTextCursor(start);
    // The answerer has to exist before FindText, because a search that fails raises a modal
    // message box.
    ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::Ok));
    const bool found =
        view.FindText(text, backward ? QTextDocument::FindBackward : QTextDocument::FindFlags(), wrap);
    QCOMPARE(found, foundLine >= 0);
    if (found) {
        QCOMPARE(view.textCursor().blockNumber(), foundLine);
        QCOMPARE(view.textCursor().selectedText(), text);
        QVERIFY(answerer.Seen().isEmpty());
    } else {
        QCOMPARE(answerer.Seen(), QStringList{message});
        // The cursor stays where the search started.
        QCOMPARE(view.textCursor().blockNumber(), fromLine);
    }
    // Searching may move the cursor and selection, but it must never mark the document modified.
    QVERIFY(!view.document()->isModified());
}

void FindTest::keyboardStaysWithFind() {
    guitest::CleanState state;
    guitest::Program program(state);
    QVERIFY(program.started);
    CMainFrame* frame = program.Frame();
    // The view is created and added through the frame so that activation and focus follow the real
    // main window.
    CQuilloryView* view = frame->CreateReportView(ReportKind::FileListing);
    frame->AddView(view);
    view->setPlainText(kText);
    // The modified flag is cleared after setPlainText, so any later edit from stray keys would
    // show up.
    view->document()->setModified(false);
    const QString before = view->toPlainText();
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));

    // The menu text may carry the shortcut after a tab, so both forms are tried.
    QAction* find = guitest::MenuAction(frame, QStringLiteral("&Edit"), QStringLiteral("&Find...\tCtrl+F"));
    if (!find) find = guitest::MenuAction(frame, QStringLiteral("&Edit"), QStringLiteral("&Find..."));
    QVERIFY(find);
    find->trigger();
    auto* dialog = frame->findChild<FindDialog*>();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto* what = dialog->findChild<QLineEdit*>();
    QVERIFY(what);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(what));
    // The first checkbox is only a fallback. The loop picks the one labelled "Wr&ap around" and
    // prints every label if it is missing.
    auto* wrap = dialog->findChild<QCheckBox*>();
    QStringList checkBoxes;
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
        checkBoxes << box->text();
        if (box->text() == QStringLiteral("Wr&ap around")) wrap = box;
    }
    QVERIFY2(wrap && wrap->text() == QStringLiteral("Wr&ap around"), qPrintable(checkBoxes.join(", ")));
    QVERIFY(wrap->isChecked());
    // With wrap off, two Returns find both "alpha" lines and the third ends the search with the
    // finished message instead of wrapping.
    wrap->setChecked(false);

    // Return finds, Return again finds the second, the third ends the search and
    // Return dismisses its message.
    QTest::keyClicks(what, QStringLiteral("alpha"));
    {
        // Each message box is dismissed with Return, as a user would do. Every Return goes to
        // whatever has focus, which therefore has to stay inside the dialog.
        ModalAnswerer answerer([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
        for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(answerer.Seen(), QStringList{kFinished});
    }
    // After the message closes, activation must come back to the Find dialog, not to the main
    // frame or the report.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialog));
    QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
    // What a user types next goes to the dialog, never into the report.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    QCOMPARE(view->toPlainText(), before);
    QVERIFY(!view->document()->isModified());

    // Ctrl+F in the dialog goes back to "Find what" with its text selected.
    auto* findNext = dialog->findChild<QPushButton*>();
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("&Find Next")) findNext = button;
    }
    findNext->setFocus();
    QTest::keyClick(findNext, Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(what));
    QCOMPARE(what->selectedText(), what->text());

    // Ctrl+F from the report does the same to the open dialog.
    frame->activateWindow();
    view->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    what->deselect();
    find->trigger();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(what));
    QCOMPARE(what->selectedText(), what->text());
}

QTEST_MAIN(FindTest)
#include "find_test.moc"
