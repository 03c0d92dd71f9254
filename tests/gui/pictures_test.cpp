// The Space Map and Growth Chart windows on recorded scans: what a rectangle's
// tooltip says, zooming and moving by mouse and keys, no stall on resize, and the
// chart's gaps and exports.
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QLineSeries>
#include <QAreaSeries>
#include <QChart>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/globals.h"
#include "history/history_store.h"
#include "support/gui_support.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/report_view.h"
#include "ui/pictures/growth_chart_window.h"
#include "ui/pictures/space_map_view.h"
#include "ui/pictures/space_map_window.h"

using namespace quillory;
using namespace quillory::ui;

namespace {

const std::string kHostile = std::string("<b>loud</b>\x01\xff", 14);

RecordedScan ScanOf(const std::vector<RecordedDirectory>& dirs, int64_t time) {
    RecordedScan scan;
    scan.Summary.Base = "/srv/data";
    scan.Summary.Host = "h";
    scan.Summary.Time = time;
    for (const RecordedDirectory& d : dirs) {
        scan.Summary.Size += d.Size;
        scan.Summary.Allocated += d.Allocated;
        scan.Summary.Files += d.Files;
    }
    scan.Directories = RecordedDirectories::FromPaths(dirs);
    return scan;
}

// A base with a big and a small directory (each with subdirectories), one new, and
// one with a name another user chose.
std::shared_ptr<ScanTree> SmallTree() {
    const RecordedScan then = ScanOf({{"", 1, 10, 10}, {"big", 1, 4000, 4000}, {"big/x", 1, 2000, 2000},
                                      {"small", 1, 1000, 1000}, {"small/y", 1, 500, 500}, {kHostile, 1, 300, 300}},
                                     1000);
    const RecordedScan now = ScanOf({{"", 1, 10, 10}, {"big", 1, 6000, 6000}, {"big/x", 1, 2000, 2000},
                                     {"small", 1, 500, 500}, {"small/y", 1, 500, 500}, {kHostile, 1, 300, 300},
                                     {"fresh", 1, 700, 700}},
                                    2000);
    return std::make_shared<ScanTree>(BuildScanTree(now, &then));
}

uint32_t NodeOf(const ScanTree& tree, const std::string& path) {
    for (uint32_t n = 0; n < tree.Nodes.size(); ++n)
        if (tree.Nodes[n].Path == path) return n;
    return UINT32_MAX;
}

// A scan of count directories, ten to a parent, of varied sizes.
std::shared_ptr<ScanTree> LargeTree(int count) {
    std::vector<RecordedDirectory> dirs{{"", 0, 0, 0}};
    for (int i = 1; i < count; ++i) {
        const std::string parent = i <= 10 ? std::string() : dirs[static_cast<size_t>(i / 10)].Path;
        const uint64_t size = 1000 + static_cast<uint64_t>(i % 97) * 7919;
        dirs.push_back({parent.empty() ? "d" + std::to_string(i) : parent + "/d" + std::to_string(i), 1, size, size});
    }
    return std::make_shared<ScanTree>(BuildScanTree(ScanOf(dirs, 1000), nullptr));
}

}  // namespace

class PicturesTest : public QObject {
    Q_OBJECT

private slots:
    void tooltipsNameEveryFigure();
    void tooltipsFollowTheLocale();
    void legendsReadOnLightAndDarkPalettes();
    void clicksAndKeysZoomAndMove();
    void resizingALargeMapDoesNotStall();
    void chartLeavesGapsAndExports();
    void directorySizeReportShowsAsMap();
};

void PicturesTest::tooltipsNameEveryFigure() {
    SpaceMapView view;
    view.resize(800, 600);
    view.SetTree(SmallTree());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const ScanTree& tree = *view.Tree();
    const struct {
        std::string Path;
        QStringList Says;
    } cases[] = {
        {"big", {"/srv/data/big", "8,000 bytes", "+2,000 bytes", "+33.3%", "79.9% of the base"}},
        {"small", {"/srv/data/small", "1,000 bytes", QString(QChar(0x2212)) + "500 bytes", QString(QChar(0x2212)) + "33.3%", "10.0% of the base"}},
        {"fresh", {"/srv/data/fresh", "new since"}},
        // Markup in a name is shown as text; bytes that are not text as \xNN.
        {kHostile, {"&lt;b&gt;loud&lt;/b&gt;\\x01\\xFF"}},
    };
    for (const auto& c : cases) {
        const uint32_t node = NodeOf(tree, c.Path);
        QVERIFY(node != UINT32_MAX);
        const QRectF rect = view.RectOf(node);
        QVERIFY2(!rect.isEmpty(), c.Path.c_str());
        uint32_t hit = 0;
        bool own = false;
        QVERIFY(view.HitTest(rect.center(), &hit, &own));
        const QString text = view.Describe(node, false);
        for (const QString& part : c.Says) QVERIFY2(text.contains(part), qPrintable(text + " lacks " + part));
    }
    // A directory's own files have a rectangle and a tooltip of their own.
    const uint32_t big = NodeOf(tree, "big");
    QVERIFY(view.Describe(big, true).contains("6,000 bytes"));
    // Every colouring has a legend, unreadable directories included.
    for (MapColouring colouring : {MapColouring::Growth, MapColouring::Owner, MapColouring::Age}) {
        view.SetColouring(colouring);
        const QVector<LegendEntry> legend = view.Legend();
        QVERIFY(legend.size() >= 2);
        QVERIFY(std::any_of(legend.begin(), legend.end(), [](const LegendEntry& e) { return e.Hatched; }));
    }
}

void PicturesTest::tooltipsFollowTheLocale() {
    // Grouping and decimal separators are the user's: a comma locale shows 8.000 and 33,3.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SpaceMapView view;
    view.resize(800, 600);
    view.SetTree(SmallTree());
    const QString text = view.Describe(NodeOf(*view.Tree(), "big"), false);
    QLocale::setDefault(QLocale::c());
    for (const QString part : {"8.000 bytes", "+2.000 bytes", "+33,3%", "79,9%"})
        QVERIFY2(text.contains(part), qPrintable(text + " lacks " + part));
}

namespace {

double Luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

}  // namespace

void PicturesTest::legendsReadOnLightAndDarkPalettes() {
    // Every colour of every legend keeps a label drawn on it readable, on a light
    // and on a dark palette, and no two entries of one legend look alike.
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Mid, QColor(90, 90, 90));
    QPalette light;
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    light.setColor(QPalette::Mid, QColor(160, 160, 160));
    for (const QPalette& palette : {light, dark}) {
        for (MapColouring colouring : {MapColouring::Growth, MapColouring::Owner, MapColouring::Age}) {
            MapPalette map(palette, colouring);
            map.SetOwners({{"root", 10}, {"anna", 5}, {"ben", 3}});
            const QVector<LegendEntry> legend = map.Legend(true);
            for (int i = 0; i < legend.size(); ++i) {
                const QColor fill = legend[i].Colour;
                QVERIFY2(Contrast(map.TextOn(fill), fill) >= 3.0, qPrintable(legend[i].Text));
                for (int j = 0; j < i; ++j) {
                    const QColor other = legend[j].Colour;
                    const int distance = std::abs(fill.red() - other.red()) + std::abs(fill.green() - other.green()) +
                                         std::abs(fill.blue() - other.blue());
                    QVERIFY2(distance > 24 || legend[i].Hatched != legend[j].Hatched,
                             qPrintable(legend[i].Text + " and " + legend[j].Text));
                }
            }
        }
    }
}

void PicturesTest::clicksAndKeysZoomAndMove() {
    SpaceMapView view;
    view.resize(800, 600);
    view.SetTree(SmallTree());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const ScanTree& tree = *view.Tree();
    const uint32_t big = NodeOf(tree, "big");

    QTest::mouseClick(&view, Qt::LeftButton, {}, view.RectOf(big).center().toPoint());
    QCOMPARE(view.Root(), big);
    QVERIFY(view.RectOf(NodeOf(tree, "small")).isEmpty());
    QTest::keyClick(&view, Qt::Key_Backspace);
    QCOMPARE(view.Root(), 0u);
    QCOMPARE(view.Current(), big);

    // Arrow keys go to the neighbour on that side; Return zooms into it.
    for (const auto& [key, dx, dy] : {std::tuple{Qt::Key_Right, 1, 0}, std::tuple{Qt::Key_Left, -1, 0},
                                      std::tuple{Qt::Key_Down, 0, 1}, std::tuple{Qt::Key_Up, 0, -1}}) {
        const QRectF from = view.RectOf(view.Current());
        QTest::keyClick(&view, key);
        const QRectF to = view.RectOf(view.Current());
        if (view.Current() == big && from == to) continue;  // nothing on that side
        if (dx > 0) QVERIFY(to.left() >= from.right() - 1);
        if (dx < 0) QVERIFY(to.right() <= from.left() + 1);
        if (dy > 0) QVERIFY(to.top() >= from.bottom() - 1);
        if (dy < 0) QVERIFY(to.bottom() <= from.top() + 1);
    }
    view.SetCurrent(NodeOf(tree, "small"));
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(view.Root(), NodeOf(tree, "small"));
}

void PicturesTest::resizingALargeMapDoesNotStall() {
    // The base is on disk, its first levels too, so that the owner and age colourings
    // read real directories (lstat) as well as missing ones.
    QTemporaryDir base;
    auto tree = LargeTree(30000);
    tree->Scan.Base = base.path().toStdString();
    for (uint32_t n = 1; n < tree->Nodes.size() && n <= 110; ++n)
        QVERIFY(QDir().mkpath(base.filePath(QString::fromStdString(tree->Nodes[n].Path))));
    SpaceMapView view;
    view.resize(1200, 800);
    view.SetDepth(8);
    view.SetTree(tree);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY_WITH_TIMEOUT(view.PictureIsCurrent(), 10000);
    guitest::StallMeter meter;
    meter.Start();
    // At every depth and in every colouring: resized in steps, then left to rest until
    // the map is drawn again at its new size, and zoomed into a directory and out.
    qint64 whileResizing = 0, atRest = 0, blocked = 0;
    for (MapColouring colouring : {MapColouring::Growth, MapColouring::Owner, MapColouring::Age}) {
        view.SetColouring(colouring);
        for (int depth = 1; depth <= 12; ++depth) {
            view.SetDepth(depth);
            meter.Start();
            for (int step = 0; step < 6; ++step) {
                view.resize(1200 - step * 40 - depth, 800 - step * 25);
                QTest::qWait(30);
                // Until the new picture comes, the last one is shown stretched.
                if (step == 0) QVERIFY(!view.PictureIsCurrent());
            }
            whileResizing = std::max(whileResizing, meter.LongestMs());
            blocked = std::max(blocked, meter.LongestWallMs());
            meter.Start();
            QTRY_VERIFY_WITH_TIMEOUT(view.PictureIsCurrent(), 10000);
            view.ZoomTo(tree->ChildList[tree->ChildStart[0]]);
            QTRY_VERIFY_WITH_TIMEOUT(view.PictureIsCurrent(), 10000);
            view.ZoomOut();
            QTRY_VERIFY_WITH_TIMEOUT(view.PictureIsCurrent(), 10000);
            QTest::qWait(20);
            atRest = std::max(atRest, meter.LongestMs());
            blocked = std::max(blocked, meter.LongestWallMs());
        }
    }
    std::printf("longest window-thread work between two ticks while a 30,000-directory map was resized: %lld ms, while it was drawn again: %lld ms\n",
                static_cast<long long>(whileResizing), static_cast<long long>(atRest));
    // Laying out, reading the disk and drawing happen on a worker: the window only
    // stretches or shows finished pictures.
    QVERIFY2(whileResizing <= guitest::StallMeter::kStallLimitMs,
             qPrintable(QStringLiteral("resizing held the window %1 ms").arg(whileResizing)));
    QVERIFY2(atRest <= guitest::StallMeter::kStallLimitMs,
             qPrintable(QStringLiteral("drawing held the window %1 ms").arg(atRest)));
    QVERIFY2(blocked < guitest::StallMeter::kBlockedLimitMs,
             qPrintable(QStringLiteral("the window was blocked %1 ms").arg(blocked)));
}

void PicturesTest::chartLeavesGapsAndExports() {
    QTemporaryDir dir;
    const std::string history = dir.filePath("history.sqlite").toStdString();
    {
        HistoryStore store;
        QCOMPARE(QString::fromStdString(store.Open(history)), QString());
        // "logs" is missing from the middle scan: a gap, not a fall to zero.
        const int64_t day = 86400, now = QDateTime::currentSecsSinceEpoch();
        QCOMPARE(QString::fromStdString(store.Record(ScanOf({{"", 1, 1, 1}, {"logs", 1, 100, 100}, {"db", 1, 10, 10}, {"<i>x", 1, 5, 5}}, now - 3 * day))), QString());
        QCOMPARE(QString::fromStdString(store.Record(ScanOf({{"", 1, 1, 1}, {"db", 1, 20, 20}, {"<i>x", 1, 6, 6}}, now - 2 * day))), QString());
        QCOMPARE(QString::fromStdString(store.Record(ScanOf({{"", 1, 1, 1}, {"logs", 1, 900, 900}, {"db", 1, 30, 30}, {"<i>x", 1, 7, 7}}, now - day))), QString());
    }
    GrowthChartWindow window(HistoryPlace{false, history}, "/srv/data");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.Series().Scans.size(), 3u);
    for (bool stacked : {false, true}) {
        window.SetStacked(stacked);
        int logsRuns = 0, points = 0;
        for (QAbstractSeries* s : window.TopChart()->series()) {
            auto* line = stacked ? static_cast<QAreaSeries*>(s)->upperSeries() : static_cast<QLineSeries*>(s);
            if (s->name().startsWith("logs")) ++logsRuns;
            for (const QPointF& p : line->points()) {
                ++points;
                QVERIFY2(p.y() > 0, "a missing size was drawn as zero");
            }
        }
        QCOMPARE(logsRuns, 2);
        // Markup in a directory name is shown as text in the legend, which reads HTML.
        const QList<QAbstractSeries*> all = window.TopChart()->series();
        QVERIFY(std::any_of(all.begin(), all.end(), [](QAbstractSeries* s) { return s->name().startsWith("&lt;i&gt;x "); }));
        QVERIFY(points >= 4);
    }
    // The totals have a point per scan, size and allocated.
    QCOMPARE(static_cast<QLineSeries*>(window.TotalsChart()->series().first())->count(), 3);

    const QString png = dir.filePath("chart.png"), svg = dir.filePath("chart.svg");
    QCOMPARE(window.ExportPng(png), QString());
    QCOMPARE(window.ExportSvg(svg), QString());
    QFile svgFile(svg);
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    QVERIFY(svgFile.readAll().contains("<svg"));
    QVERIFY(QImage(png).width() > 100);
    // A folder that is not there: the failure is told, nothing half written.
    QVERIFY(!window.ExportPng(dir.filePath("none/chart.png")).isEmpty());
    QVERIFY(!window.ExportSvg(dir.filePath("none/chart.svg")).isEmpty());
}

void PicturesTest::directorySizeReportShowsAsMap() {
    // A Directory Size report records its scan; View > Show as Map opens the map of
    // its base, coloured by growth once a second report has recorded another.
    guitest::CleanState state;
    guitest::Program program(state);
    QVERIFY(program.started);
    const QString tree = state.Path("tree");
    QVERIFY(QDir().mkpath(tree + "/logs"));
    QFile file(tree + "/logs/a");
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(5000, 'x')) == 5000);
    file.close();
    Options().General.HistoryFile = state.Path("history.sqlite").toStdString();
    Options().DirectorySize.BaseDirectory = tree.toStdString();
    QSignalSpy finished(program.Frame(), &CMainFrame::ReportFinished);
    program.app.RunNewReport(ReportKind::DirectorySize);
    QVERIFY(finished.wait(60000));

    QAction* showAsMap = nullptr;
    QMenu* viewMenu = nullptr;
    for (QAction* menu : program.Frame()->menuBar()->actions()) {
        if (menu->menu() && menu->text() == "&View") viewMenu = menu->menu();
    }
    QVERIFY(viewMenu);
    for (QAction* action : viewMenu->actions()) {
        if (action->text() == "Show as M&ap") showAsMap = action;
    }
    QVERIFY(showAsMap);
    emit viewMenu->aboutToShow();
    QVERIFY(showAsMap->isEnabled());
    showAsMap->trigger();
    auto* window = program.Frame()->findChild<SpaceMapWindow*>();
    QVERIFY(window);
    QCOMPARE(window->BaseShown(), tree);
    QVERIFY(window->Map()->Tree());
    const ScanTree& scan = *window->Map()->Tree();
    QCOMPARE(scan.Nodes[NodeOf(scan, "logs")].Size, 5000u);
    QVERIFY(!scan.Earlier);
    window->close();

    // A file report has no map of its own.
    Options().FileListing.BaseDirectory = tree.toStdString();
    program.app.RunNewReport(ReportKind::FileListing);
    QVERIFY(finished.wait(60000));
    emit viewMenu->aboutToShow();
    QVERIFY(!showAsMap->isEnabled());
}

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
