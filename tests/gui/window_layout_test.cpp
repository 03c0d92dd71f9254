// Report windows as a user first sees them: wide enough for the page, the text
// wrapped at the paper width whatever the window's width, and Cascade and Tile
// keeping that.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "core/globals.h"
#include "support/gui_support.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/report_view.h"

using namespace quillory;
using namespace quillory::ui;

namespace {

QAction* FrameAction(CMainFrame* frame, const QString& text) {
    // Searches every QAction owned by the frame, not just the menu bar, matching the full text
    // including the '&' mnemonic.
    for (QAction* action : frame->findChildren<QAction*>()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

// A report window holding a long line of digits, shown in the frame.
CQuilloryView* AddReport(CMainFrame* frame) {
    CQuilloryView* view = frame->CreateReportView(ReportKind::FileListing);
    // 400 digits with no spaces form one line longer than any page, so it always wraps. "end"
    // gives the document a second block.
    view->setPlainText(QString(400, QLatin1Char('7')) + QStringLiteral("\nend"));
    // Clearing the modified flag keeps closing the report from asking to save it.
    view->document()->setModified(false);
    frame->AddView(view);
    return view;
}

// The running program's frame at size, shown; null when it could not be.
CMainFrame* ShownFrame(guitest::Program& program, int width, int height) {
    if (!program.started) return nullptr;
    CMainFrame* frame = program.Frame();
    frame->resize(width, height);
    // Returns null if the window is never exposed, so each test can check the result with QVERIFY.
    return QTest::qWaitForWindowExposed(frame) ? frame : nullptr;
}

// The MDI area wraps each view in a QMdiSubWindow, which becomes the view's parent.
QMdiSubWindow* Window(CQuilloryView* view) { return qobject_cast<QMdiSubWindow*>(view->parentWidget()); }

// The x of the first character of the second line of the first block: where the
// long line wraps.
int WrapColumn(CQuilloryView* view) {
    QTextLayout* layout = view->document()->firstBlock().layout();
    // Returns -1 when the long block did not wrap at all. Otherwise it returns the character index
    // where the second line starts: if 80 digits fit on the first line, the result is 80.
    if (layout->lineCount() < 2) return -1;
    return layout->lineAt(1).textStart();
}

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void newWindowShowsThePageWidth_data();
    void newWindowShowsThePageWidth();
    void newWindowIsMaximisedAfterAMaximisedOne();
    void textWrapsAtThePaperWidthAtAnyWindowWidth_data();
    void textWrapsAtThePaperWidthAtAnyWindowWidth();
    void cascadeAndTileKeepThePageWrap();
    void findShowsTheMatchInTheMiddle();
    void exitShowsEachModifiedReportBeforeItsQuestion();
};

void WindowLayoutTest::newWindowShowsThePageWidth_data() {
    QTest::addColumn<int>("frameWidth");
    QTest::newRow("area wider than the page") << 1400;
    QTest::newRow("area narrower than the page") << 500;
}

void WindowLayoutTest::newWindowShowsThePageWidth() {
    QFETCH(int, frameWidth);
    guitest::CleanState state;
    guitest::Program program(state);
    CMainFrame* frame = ShownFrame(program, frameWidth, 800);
    QVERIFY(frame);
    // The viewport size is read once, before any report exists, and every window is checked
    // against it.
    const QSize area = frame->MdiArea()->viewport()->size();

    // Two windows are added, so the second is placed with the first already present.
    for (int i = 0; i < 2; ++i) {
        CQuilloryView* view = AddReport(frame);
        QMdiSubWindow* sub = Window(view);
        QVERIFY(!sub->isMaximized());
        // Inside the area, reaching its bottom.
        QVERIFY(QRect(QPoint(0, 0), area).contains(sub->geometry()));
        // A window that reaches the bottom of the area has a bottom edge at height - 1, because
        // QRect::bottom is inclusive.
        QCOMPARE(sub->geometry().bottom(), area.height() - 1);
        // The whole page fits, or the window takes the whole width.
        if (view->PaperWrapWidth() + 40 < area.width()) {
            QVERIFY2(view->viewport()->width() >= view->PaperWrapWidth(),
                     qPrintable(QStringLiteral("%1 < %2").arg(view->viewport()->width()).arg(view->PaperWrapWidth())));
        } else {
            QCOMPARE(sub->x(), 0);
            QCOMPARE(sub->width(), area.width());
        }
    }
}

void WindowLayoutTest::newWindowIsMaximisedAfterAMaximisedOne() {
    guitest::CleanState state;
    guitest::Program program(state);
    CMainFrame* frame = ShownFrame(program, 1200, 800);
    QVERIFY(frame);
    // The second report is added after the first is maximised, and it must open maximised too.
    Window(AddReport(frame))->showMaximized();
    QVERIFY(Window(AddReport(frame))->isMaximized());
}

void WindowLayoutTest::textWrapsAtThePaperWidthAtAnyWindowWidth_data() {
    QTest::addColumn<int>("windowWidth");
    QTest::newRow("narrower than the page") << 250;
    // A width of 0 leaves the window at the width the frame gave it.
    QTest::newRow("as wide as the page") << 0;
    QTest::newRow("wider than the page") << 1800;
}

void WindowLayoutTest::textWrapsAtThePaperWidthAtAnyWindowWidth() {
    QFETCH(int, windowWidth);
    guitest::CleanState state;
    guitest::Program program(state);
    // The frame is 2000 pixels wide, so the initial wrap column reflects the page itself and not a
    // narrow window.
    CMainFrame* frame = ShownFrame(program, 2000, 900);
    QVERIFY(frame);
    CQuilloryView* view = AddReport(frame);
    const int pageColumn = WrapColumn(view);
    QVERIFY(pageColumn > 0);

    QMdiSubWindow* sub = Window(view);
    // Only the width varies between rows. The height is always set to 400.
    sub->resize(windowWidth > 0 ? windowWidth : sub->width(), 400);
    // QTRY_COMPARE waits for the relayout that follows the resize.
    QTRY_COMPARE(WrapColumn(view), pageColumn);
    // As many characters as the paper width less the margins holds.
    const qreal characterWidth = QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char('7'));
    // Worked example: a wrap width of 800, a margin of 4 and digits 8 pixels wide give (800 - 8) /
    // 8 = 99 characters, and the wrap column may differ from that by one.
    const int fitting = int((view->PaperWrapWidth() - 2 * view->document()->documentMargin()) / characterWidth);
    QVERIFY2(qAbs(pageColumn - fitting) <= 1, qPrintable(QStringLiteral("%1 %2").arg(pageColumn).arg(fitting)));
    // A window narrower than the page scrolls sideways to the rest of it.
    QCOMPARE(view->horizontalScrollBar()->maximum() > 0, view->viewport()->width() < view->PaperWrapWidth());

    // Another paper width wraps elsewhere once applied.
    Run().PaperWidth = 15840;
    // The view rewraps only when ApplyPaperWrap is called after the run setting changes.
    view->ApplyPaperWrap();
    QVERIFY(WrapColumn(view) > pageColumn);
}

void WindowLayoutTest::cascadeAndTileKeepThePageWrap() {
    guitest::CleanState state;
    guitest::Program program(state);
    CMainFrame* frame = ShownFrame(program, 1300, 800);
    QVERIFY(frame);
    QList<CQuilloryView*> views;
    // Three reports are added to the 1300-pixel frame, so that Cascade must offset them and Tile
    // must make each narrower than the page.
    for (int i = 0; i < 3; ++i) views << AddReport(frame);
    const int pageColumn = WrapColumn(views[0]);
    const QSize area = frame->MdiArea()->viewport()->size();

    QAction* cascade = FrameAction(frame, QStringLiteral("&Cascade"));
    QVERIFY(cascade);
    cascade->trigger();
    for (CQuilloryView* view : views) {
        QMdiSubWindow* sub = Window(view);
        QVERIFY(QRect(QPoint(0, 0), area).contains(sub->geometry()));
        const bool fullPage = view->viewport()->width() >= view->PaperWrapWidth();
        // A cascaded window must either show the whole page or run to the right edge of the area.
        QVERIFY2(fullPage || sub->geometry().right() == area.width() - 1, "a cascaded window is cut short");
        QVERIFY(sub->height() > area.height() / 2);
        QCOMPARE(WrapColumn(view), pageColumn);
    }
    // Cascade must stagger the windows. Identical positions would mean they were stacked exactly
    // on top of each other.
    QVERIFY(Window(views[0])->pos() != Window(views[1])->pos());

    QAction* tile = FrameAction(frame, QStringLiteral("&Tile"));
    QVERIFY(tile);
    tile->trigger();
    for (CQuilloryView* view : views) {
        // Tiling three windows side by side leaves each viewport narrower than the page. The text
        // must still wrap at the page, with a horizontal scroll bar to reach the rest.
        QVERIFY(view->viewport()->width() < view->PaperWrapWidth());
        QTRY_COMPARE(WrapColumn(view), pageColumn);
        QVERIFY(view->horizontalScrollBar()->maximum() > 0);
    }
}

void WindowLayoutTest::findShowsTheMatchInTheMiddle() {
    guitest::CleanState state;
    guitest::Program program(state);
    CMainFrame* frame = ShownFrame(program, 1200, 800);
    QVERIFY(frame);
    CQuilloryView* view = AddReport(frame);
    QStringList lines;
    for (int i = 0; i < 600; ++i) lines << QStringLiteral("line %1").arg(i, 3, 10, QLatin1Char('0'));
    view->setPlainText(lines.join(QLatin1Char('\n')));
    view->document()->setModified(false);
    for (const char* wanted : {"line 300", "line 450"}) {
        QVERIFY(view->FindText(QLatin1String(wanted), {}));
        const int y = view->cursorRect().center().y();
        const int height = view->viewport()->height();
        // The cursor's centre must fall in the middle third of the viewport: with a height of 600,
        // that means strictly between 200 and 400.
        QVERIFY2(y > height / 3 && y < height * 2 / 3, qPrintable(QStringLiteral("%1 of %2").arg(y).arg(height)));
    }
}

void WindowLayoutTest::exitShowsEachModifiedReportBeforeItsQuestion() {
    guitest::CleanState state;
    guitest::Program program(state);
    CMainFrame* frame = ShownFrame(program, 1200, 800);
    QVERIFY(frame);
    // All three reports are marked modified, so closing the frame asks one question for each.
    for (int i = 0; i < 3; ++i) AddReport(frame)->document()->setModified(true);
    // The first report is minimised, so one question is about a window that must first be brought
    // back as the active one.
    Window(frame->Views().constFirst())->showMinimized();
    // Each question is asked with its own report as the active window.
    QStringList askedWithActive;
    guitest::ModalAnswerer answerer([&](QWidget* modal) {
        CQuilloryView* active = frame->ActiveView();
        // The active report is recorded at the moment each question is shown, before it is
        // answered.
        askedWithActive << (active ? active->Title() : QStringLiteral("none"));
        // Answering No discards each report's changes, so closing goes on without saving or
        // showing a file dialog.
        guitest::ModalAnswerer::Press(QMessageBox::No)(modal);
    });
    frame->close();
    // Close runs asynchronously through the dialogs, so the test waits until all three questions
    // have been seen.
    QTRY_COMPARE(answerer.Seen().size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(answerer.Seen()[i], QStringLiteral("Save changes to %1?").arg(askedWithActive[i]));
}

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
