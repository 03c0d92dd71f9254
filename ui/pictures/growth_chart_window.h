// The Growth Chart window: a base's total and allocated size over every recorded
// scan, and the ten top-level directories that changed most over a period, as
// lines or stacked areas; both charts export as PNG or SVG.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "history/scan_tree.h"

class QChart;
class QChartView;
class QComboBox;
class QLabel;

namespace quillory::ui {

class GrowthChartWindow : public QWidget {
    Q_OBJECT

public:
    GrowthChartWindow(HistoryPlace history, const std::string& base, QWidget* parent = nullptr);

    // Reads the history again (after a scan was recorded).
    void Reload();
    // Writes both charts as one picture; returns the reason it failed, or "".
    QString ExportPng(const QString& path);
    QString ExportSvg(const QString& path);

    const GrowthSeries& Series() const { return series_; }
    QChart* TotalsChart() const;
    QChart* TopChart() const;
    void SetPeriodIndex(int index);
    void SetStacked(bool stacked);

private:
    void LoadBases(const std::string& preferred);
    void ShowSeries();
    void BuildTotals();
    void BuildTop();
    void Style(QChart* chart) const;
    void ShowChart(QChart* chart, QChartView* view, const QString& unitName, double top) const;
    QString PointText(size_t scan) const;
    void Export(bool svg);

    HistoryPlace history_;  // the file, or the database HistoryDatabase names
    std::vector<std::string> bases_;
    GrowthSeries series_;
    QComboBox* baseBox_ = nullptr;
    QComboBox* periodBox_ = nullptr;
    QComboBox* styleBox_ = nullptr;
    QWidget* charts_ = nullptr;
    QChartView* totalsView_ = nullptr;
    QChartView* topView_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace quillory::ui
