// The window thread is never held up while a large report is written and loaded:
// a timer that should tick every few milliseconds measures the longest gap.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <cstdio>

#include "core/globals.h"
#include "support/gui_support.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/report_view.h"

using namespace quillory;
using namespace quillory::ui;

namespace {

// The longest time the event loop did not come back to its timers.
class StallMeter : public QObject {
public:
    StallMeter() {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] {
            longest_ = std::max(longest_, since_.restart());
        });
    }
    void Start() {
        longest_ = 0;
        since_.start();
        timer_.start();
    }
    qint64 LongestMs() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

// QUILLORY_STALL_ITEMS sets the size for a measurement by hand (1500000...).
int ItemCount() {
    const int wanted = qEnvironmentVariableIntValue("QUILLORY_STALL_ITEMS");
    return wanted > 0 ? wanted : 300000;
}

}  // namespace

class ResponsivenessTest : public QObject {
    Q_OBJECT

private slots:
    void largeReportLeavesTheEventLoopFree();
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
    guitest::ModalAnswerer answerer([&meter](QWidget* modal) {
        guitest::ModalAnswerer::Press(QMessageBox::Ok)(modal);
        meter.Start();
    });
    QSignalSpy finished(program.Frame(), &CMainFrame::ReportFinished);
    program.app.RunNewReport(ReportKind::FileListing);
    QVERIFY(finished.wait(600000));
    const qint64 longest = meter.LongestMs();
    auto* view = finished.constFirst().constFirst().value<CQuilloryView*>();
    QVERIFY(view);
    QCOMPARE(answerer.Seen().size(), 1);
    QVERIFY(view->document()->blockCount() > items);
    QVERIFY(view->document()->isModified());
    std::printf("longest stall while %d items were written and loaded: %lld ms\n", items,
                static_cast<long long>(longest));
    // Generous against a loaded machine; a blocked window thread takes seconds.
    QVERIFY2(longest < 2000, qPrintable(QStringLiteral("the window was blocked %1 ms").arg(longest)));
}

QTEST_MAIN(ResponsivenessTest)
#include "responsiveness_test.moc"
