/*
 * Shows two charts over the recorded scans of one base: total and allocated size as lines, and the
 * top-level directories that changed most as lines or stacked areas. Changing the base or period
 * reloads series_ and rebuilds both charts; changing the style rebuilds only the top chart. Each
 * build makes a fresh QChart, and ShowChart adds its axes, styles it from the palette and swaps it
 * into its view. Hover tooltips read series_ at hover time. Both exports render the charts_ widget
 * into memory before writing the file.
 */
#include "ui/pictures/growth_chart_window.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/pictures/map_colouring.h"
#include "ui/pictures/picture_controls.h"

namespace quillory::ui {

namespace {

// One entry of the period box. Days becomes the item's data, which ShowSeries turns into the
// earliest scan time to load.
struct Period {
    const char* Text;
    int64_t Days;  // 0: every scan
};
constexpr Period kPeriods[] = {{"Last 7 days", 7}, {"Last 30 days", 30}, {"Last year", 365}, {"All scans", 0}};

// A unit that keeps the axis numbers short.
struct SizeUnit {
    double Divisor;
    QString Name;
};
// Moves up one 1024 step only while the largest value is at least ten of the next unit. For
// example, largest 5,000,000 passes 10240 but not 10485760, giving KiB with a top near 4883. The
// loop stops at index 6, the last name.
SizeUnit UnitFor(double largest) {
    static const char* names[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    int i = 0;
    double divisor = 1;
    while (i < 6 && largest >= divisor * 1024 * 10) {
        divisor *= 1024;
        ++i;
    }
    return {divisor, QString::fromLatin1(names[i])};
}

// formattedDataSize takes a qint64, so values above INT64_MAX are capped in the rounded part only;
// the exact count keeps the full value.
QString Exact(uint64_t bytes) {
    const QLocale locale;
    return QObject::tr("%1 (%2 bytes)").arg(locale.formattedDataSize(static_cast<qint64>(std::min<uint64_t>(bytes, INT64_MAX))),
                                            locale.toString(static_cast<qulonglong>(bytes)));
}

// The hue steps 137.508 degrees from 200 for each index and wraps at 360, so index 1 gives hue
// 337. Saturation and value depend on whether the base colour is dark.
QColor LineColour(int index, const QColor& base) {
    const bool dark = base.lightnessF() < 0.5;
    return QColor::fromHsv(static_cast<int>(std::fmod(200 + index * 137.508, 360.0)), dark ? 140 : 190, dark ? 235 : 190);
}

// Chart x values are milliseconds since the epoch, as QDateTimeAxis expects.
double Msecs(int64_t seconds) { return static_cast<double>(seconds) * 1000.0; }

// The nearest scan to a time on the axis.
size_t NearestScan(const std::vector<ScanSummary>& scans, double msecs) {
    // Keeps the first of two equal distances. With no scans it returns 0, which is why each hover
    // handler checks for emptiness first.
    size_t best = 0;
    for (size_t i = 1; i < scans.size(); ++i)
        if (std::abs(Msecs(scans[i].Time) - msecs) < std::abs(Msecs(scans[best].Time) - msecs)) best = i;
    return best;
}

// QSaveFile replaces the target only when commit succeeds, so a failed write leaves any existing
// file as it was. Returns the error text, or an empty string on success.
QString WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) return file.errorString();
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace

GrowthChartWindow::GrowthChartWindow(HistoryPlace history, const std::string& base, QWidget* parent)
    : QWidget(parent, Qt::Window), history_(std::move(history)) {
    setObjectName(QStringLiteral("GrowthChartWindow"));
    setWindowTitle(tr("Growth Chart"));
    setAttribute(Qt::WA_DeleteOnClose);

    baseBox_ = new QComboBox(this);
    baseBox_->setMinimumContentsLength(24);
    periodBox_ = new QComboBox(this);
    for (const Period& p : kPeriods) periodBox_->addItem(tr(p.Text), static_cast<qlonglong>(p.Days));
    // Index 3 is "All scans", so the window opens with every recorded scan.
    periodBox_->setCurrentIndex(3);
    styleBox_ = new QComboBox(this);
    styleBox_->addItem(tr("Lines"));
    styleBox_->addItem(tr("Stacked areas"));
    auto* png = new QPushButton(tr("Export &PNG..."), this);
    auto* svg = new QPushButton(tr("Export &SVG..."), this);
    auto label = [this](const QString& text, QWidget* buddy) { return BuddyLabel(text, buddy, this); };
    auto* controls = new QHBoxLayout;
    controls->addWidget(label(tr("&Base:"), baseBox_));
    controls->addWidget(baseBox_, 1);
    controls->addWidget(label(tr("P&eriod:"), periodBox_));
    controls->addWidget(periodBox_);
    controls->addWidget(label(tr("&Top directories as:"), styleBox_));
    controls->addWidget(styleBox_);
    controls->addWidget(png);
    controls->addWidget(svg);

    charts_ = new QWidget(this);
    totalsView_ = new QChartView(new QChart, charts_);
    topView_ = new QChartView(new QChart, charts_);
    for (QChartView* view : {totalsView_, topView_}) {
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumHeight(220);
    }
    auto* chartsLayout = new QVBoxLayout(charts_);
    chartsLayout->setContentsMargins(0, 0, 0, 0);
    chartsLayout->addWidget(totalsView_, 2);
    chartsLayout->addWidget(topView_, 3);
    status_ = new QLabel(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(charts_, 1);
    layout->addWidget(status_);

    // These connections exist before LoadBases fills the base box, so index changes made there can
    // also call ShowSeries; LoadBases then calls it once more itself.
    connect(baseBox_, &QComboBox::currentIndexChanged, this, [this] { ShowSeries(); });
    connect(periodBox_, &QComboBox::currentIndexChanged, this, [this] { ShowSeries(); });
    // The style affects only the top chart, so the totals chart is left as it is.
    connect(styleBox_, &QComboBox::currentIndexChanged, this, [this] { BuildTop(); });
    connect(png, &QPushButton::clicked, this, [this] { Export(false); });
    connect(svg, &QPushButton::clicked, this, [this] { Export(true); });

    LoadBases(base);
    resize(1000, 760);
}

QChart* GrowthChartWindow::TotalsChart() const { return totalsView_->chart(); }
QChart* GrowthChartWindow::TopChart() const { return topView_->chart(); }
void GrowthChartWindow::SetPeriodIndex(int index) { periodBox_->setCurrentIndex(index); }
void GrowthChartWindow::SetStacked(bool stacked) { styleBox_->setCurrentIndex(stacked ? 1 : 0); }

void GrowthChartWindow::Reload() {
    const int i = baseBox_->currentIndex();
    // Passes the current base's name so it stays selected after the reload; an empty name is
    // passed when nothing is selected.
    LoadBases(i >= 0 ? bases_[i] : std::string());
}

void GrowthChartWindow::LoadBases(const std::string& preferred) {
    const std::string error = ListRecordedBases(history_, bases_);
    FillBaseBox(baseBox_, bases_, preferred);
    ShowSeries();
    // The list error is shown only when no base was found; otherwise the status text set by
    // ShowSeries stands.
    if (bases_.empty()) status_->setText(error.empty() ? tr("No scan is recorded yet.") : QString::fromStdString(error));
}

void GrowthChartWindow::ShowSeries() {
    // Cleared first, so with no base selected both charts are still rebuilt, but empty.
    series_ = {};
    const int b = baseBox_->currentIndex();
    if (b >= 0) {
        const int64_t days = periodBox_->currentData().toLongLong();
        // Period 0 means every scan and uses the lowest possible time. Otherwise the start is now
        // minus the days in seconds, e.g. 7 days is now minus 604800.
        const int64_t since = days == 0 ? std::numeric_limits<int64_t>::min()
                                        : QDateTime::currentSecsSinceEpoch() - days * 86400;
        const std::string error = LoadGrowthSeries(history_, bases_[b], since, 10, series_);
        if (!error.empty()) status_->setText(QString::fromStdString(error));
        else if (series_.Scans.empty()) status_->setText(tr("No scan of %1 in this period.").arg(baseBox_->currentText()));
        else status_->setText(tr("%Ln scan(s) of %1; hover a point for its figures.", nullptr, static_cast<int>(series_.Scans.size()))
                                  .arg(baseBox_->currentText()));
        setWindowTitle(tr("Growth Chart - %1").arg(baseBox_->currentText()));
    }
    BuildTotals();
    BuildTop();
}

void GrowthChartWindow::Style(QChart* chart) const {
    // Every colour from the window's palette, so that a dark theme stays readable.
    const QPalette pal = palette();
    chart->setBackgroundBrush(pal.color(QPalette::Base));
    chart->setTitleBrush(pal.color(QPalette::Text));
    chart->legend()->setLabelColor(pal.color(QPalette::Text));
    chart->legend()->setAlignment(Qt::AlignRight);
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsColor(pal.color(QPalette::Text));
        axis->setTitleBrush(pal.color(QPalette::Text));
        QColor grid = pal.color(QPalette::Text);
        grid.setAlphaF(0.2);
        axis->setGridLineColor(grid);
        axis->setLinePenColor(pal.color(QPalette::Mid));
    }
}

QString GrowthChartWindow::PointText(size_t i) const {
    const ScanSummary& scan = series_.Scans[i];
    return tr("<b>%1</b><br>Size: %2<br>Allocated: %3<br>Files: %4")
        .arg(QLocale().toString(QDateTime::fromSecsSinceEpoch(scan.Time), QLocale::ShortFormat), Exact(scan.Size),
             Exact(scan.Allocated), QLocale().toString(static_cast<qulonglong>(scan.Files)));
}

namespace {

// With no scans the axis keeps its default range and only gets its format and tick count.
QDateTimeAxis* TimeAxis(const std::vector<ScanSummary>& scans) {
    auto* axis = new QDateTimeAxis;
    axis->setFormat(QStringLiteral("yyyy-MM-dd"));
    axis->setTitleText(QObject::tr("Scan time"));
    if (!scans.empty()) {
        qint64 first = scans.front().Time, last = scans.back().Time;
        // A span under an hour is widened by half an hour on each side, so a single scan at time t
        // shows t-1800 to t+1800 instead of a zero-width axis.
        if (last - first < 3600) {
            first -= 1800;
            last += 1800;
        }
        // Spans under three days add the time of day, since the day alone would repeat across
        // ticks.
        if (last - first < 3 * 86400) axis->setFormat(QStringLiteral("MM-dd HH:mm"));
        axis->setRange(QDateTime::fromSecsSinceEpoch(first), QDateTime::fromSecsSinceEpoch(last));
    }
    axis->setTickCount(6);
    return axis;
}

}  // namespace

// Puts chart, with a time axis over the scans and a size axis from 0 to top, into view
// in place of the chart it showed.
void GrowthChartWindow::ShowChart(QChart* chart, QChartView* view, const QString& unitName, double top) const {
    QDateTimeAxis* time = TimeAxis(series_.Scans);
    auto* values = new QValueAxis;
    values->setTitleText(unitName);
    values->setLabelFormat(QStringLiteral("%.1f"));
    values->setMin(0);
    values->setMax(top);
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    // Only series already added to chart get these axes, so every build adds its series before
    // calling ShowChart.
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(time);
        s->attachAxis(values);
    }
    Style(chart);
    QChart* old = view->chart();
    // The new chart is set before the old one is deleted, so the view never points at a freed
    // chart.
    view->setChart(chart);
    delete old;
}

void GrowthChartWindow::BuildTotals() {
    auto* chart = new QChart;
    chart->setTitle(tr("Total size over the recorded scans"));
    // Starts at 1 so that an empty or all-zero series still gives UnitFor and the axis a positive
    // top.
    double largest = 1;
    for (const ScanSummary& s : series_.Scans) largest = std::max({largest, double(s.Size), double(s.Allocated)});
    const SizeUnit unit = UnitFor(largest);
    auto* size = new QLineSeries;
    size->setName(tr("Size"));
    auto* allocated = new QLineSeries;
    allocated->setName(tr("Allocated"));
    for (const ScanSummary& s : series_.Scans) {
        size->append(Msecs(s.Time), s.Size / unit.Divisor);
        allocated->append(Msecs(s.Time), s.Allocated / unit.Divisor);
    }
    const QColor base = palette().color(QPalette::Base);
    int index = 0;
    for (QLineSeries* line : {size, allocated}) {
        line->setPointsVisible(true);
        // Indexes 0 and 3 give Size and Allocated hues far apart on the colour wheel.
        line->setColor(LineColour(index++ * 3, base));
        connect(line, &QLineSeries::hovered, this, [this](const QPointF& point, bool state) {
            // Hides the tooltip when the pointer leaves; the empty check protects NearestScan's
            // fallback index 0.
            if (!state || series_.Scans.empty()) return QToolTip::hideText();
            QToolTip::showText(QCursor::pos(), PointText(NearestScan(series_.Scans, point.x())), totalsView_);
        });
        chart->addSeries(line);
    }
    // The axis top is the largest value in the chosen unit plus 10 %, so the highest point does
    // not touch the frame.
    ShowChart(chart, totalsView_, unit.Name, largest / unit.Divisor * 1.1);
}

void GrowthChartWindow::BuildTop() {
    auto* chart = new QChart;
    const bool stacked = styleBox_->currentIndex() == 1;
    chart->setTitle(tr("The %Ln top-level directories that changed most in the period", nullptr,
                       static_cast<int>(series_.Top.size())));
    const size_t scans = series_.Scans.size();
    // Stacked: where any directory's size is unknown at a scan the stack breaks
    // there rather than count it as nothing.
    std::vector<bool> complete(scans, true);
    // complete[i] stays true only when every top directory has a known size at scan i.
    for (const auto& line : series_.Top)
        for (size_t i = 0; i < scans; ++i) complete[i] = complete[i] && line.Sizes[i].has_value();
    double largest = 1;
    for (size_t i = 0; i < scans; ++i) {
        double sum = 0;
        for (const auto& line : series_.Top) {
            const double v = line.Sizes[i] ? double(*line.Sizes[i]) : 0.0;
            largest = std::max(largest, v);
            sum += v;
        }
        // Stacked, the axis must reach the highest column total rather than the highest single
        // size.
        if (stacked) largest = std::max(largest, sum);
    }
    const SizeUnit unit = UnitFor(largest);
    const QColor base = palette().color(QPalette::Base);
    // below[i] is the stacked height already drawn at scan i, so each directory's area starts
    // where the previous one ended.
    std::vector<double> below(scans, 0.0);
    for (size_t k = 0; k < series_.Top.size(); ++k) {
        const auto& line = series_.Top[k];
        // A series name is shown as HTML in the legend: a directory's name is escaped.
        const QString name = DisplayBytes(line.Path).toHtmlEscaped() + QStringLiteral("  (") +
                             (line.Change >= 0 ? QStringLiteral("+") : QString(QChar(0x2212))) +
                             QLocale().formattedDataSize(line.Change >= 0 ? line.Change : -(line.Change + 1)) + QStringLiteral(")");
        const QColor colour = LineColour(static_cast<int>(k), base);
        bool first = true;
        size_t i = 0;
        // One series per unbroken run of known sizes, so that no gap becomes zero.
        while (i < scans) {
            // Lines skip scans where this directory's size is unknown; stacked areas skip scans
            // where any top directory's size is unknown.
            const bool known = stacked ? complete[i] : line.Sizes[i].has_value();
            if (!known) {
                ++i;
                continue;
            }
            auto* upper = new QLineSeries;
            auto* lower = stacked ? new QLineSeries : nullptr;
            // Consumes the whole run of known scans; afterwards i points at the next unknown scan
            // or at the end, which the outer loop skips past.
            for (; i < scans && (stacked ? complete[i] : line.Sizes[i].has_value()); ++i) {
                const double v = double(*line.Sizes[i]) / unit.Divisor;
                upper->append(Msecs(series_.Scans[i].Time), below[i] + (stacked ? v : v));
                if (stacked) {
                    lower->append(Msecs(series_.Scans[i].Time), below[i]);
                    below[i] += v;
                }
            }
            QAbstractSeries* shown = upper;
            const std::string path = line.Path;
            // Copies the path and keeps k, so the size shown is looked up in series_ at hover
            // time.
            auto tooltip = [this, path, k](const QPointF& point, bool state) {
                if (!state || series_.Scans.empty()) return QToolTip::hideText();
                const size_t scan = NearestScan(series_.Scans, point.x());
                const auto& sizes = series_.Top[k].Sizes;
                QToolTip::showText(QCursor::pos(),
                                   QStringLiteral("<b>%1</b><br>%2<br>%3")
                                       .arg(DisplayBytes(path).toHtmlEscaped(),
                                            QLocale().toString(QDateTime::fromSecsSinceEpoch(series_.Scans[scan].Time), QLocale::ShortFormat),
                                            sizes[scan] ? tr("Size: %1").arg(Exact(*sizes[scan])) : tr("Size: unknown")),
                                   topView_);
            };
            if (stacked) {
                // Fills between upper and lower, the stacked heights after and before this
                // directory.
                auto* area = new QAreaSeries(upper, lower);
                area->setColor(colour);
                area->setBorderColor(colour.darker(130));
                connect(area, &QAreaSeries::hovered, this, tooltip);
                shown = area;
            } else {
                upper->setColor(colour);
                upper->setPointsVisible(true);
                connect(upper, &QLineSeries::hovered, this, tooltip);
            }
            shown->setName(name);
            chart->addSeries(shown);
            // Only a directory's first run keeps its legend marker, so a directory split by gaps
            // appears once in the legend.
            if (!first) {
                for (QLegendMarker* marker : chart->legend()->markers(shown)) marker->setVisible(false);
            }
            first = false;
        }
    }
    ShowChart(chart, topView_, unit.Name, largest / unit.Divisor * 1.1);
}

QString GrowthChartWindow::ExportPng(const QString& path) {
    // Drawn at twice the widget size with device pixel ratio 2, which keeps the on-screen layout
    // at a sharper resolution; the fill provides the background behind the charts.
    QImage image(charts_->size() * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(palette().color(QPalette::Base));
    QPainter painter(&image);
    charts_->render(&painter);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded into memory first, so nothing is written to path if encoding fails.
    if (!image.save(&buffer, "PNG")) return tr("the picture could not be encoded");
    return WriteWhole(path, bytes);
}

QString GrowthChartWindow::ExportSvg(const QString& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(charts_->size());
    // The view box matches the size, so one SVG unit equals one widget pixel.
    generator.setViewBox(QRect(QPoint(0, 0), charts_->size()));
    generator.setTitle(windowTitle());
    QPainter painter;
    if (!painter.begin(&generator)) return tr("the picture could not be drawn");
    charts_->render(&painter);
    painter.end();
    // The generator has finished writing into bytes by the time painter.end returns, so the file
    // gets the whole document.
    return WriteWhole(path, bytes);
}

void GrowthChartWindow::Export(bool svg) {
    const QString path = QFileDialog::getSaveFileName(this, svg ? tr("Export as SVG") : tr("Export as PNG"), QString(),
                                                      svg ? tr("SVG pictures (*.svg)") : tr("PNG pictures (*.png)"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty()) return;
    const QString error = svg ? ExportSvg(path) : ExportPng(path);
    // A failure opens a warning box naming the path; a success is only reported in the status
    // line.
    if (!error.isEmpty()) QMessageBox::warning(this, windowTitle(), tr("%1 could not be written: %2").arg(path, error));
    else status_->setText(tr("Written to %1").arg(path));
}

}  // namespace quillory::ui
