// The Space Map window: a base's directories from a recorded scan as a treemap,
// with the choice of base, scan, colouring and depth, a breadcrumb of where the
// map is zoomed to, the legend, and Rescan to record a new scan.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "core/report_kinds.h"
#include "history/scan_tree.h"

class QComboBox;
class QLabel;
class QSpinBox;

namespace quillory::ui {

class SpaceMapView;
class LegendView;

struct PictureCommands {
    // Opens the options of a report of kind on directory dir (as bytes).
    std::function<void(ReportKind kind, const std::string& dir)> OpenReport;
};

class SpaceMapWindow : public QWidget {
    Q_OBJECT

public:
    SpaceMapWindow(HistoryPlace history, const std::string& base, PictureCommands commands,
                   QWidget* parent = nullptr);

    SpaceMapView* Map() const { return map_; }
    QString BaseShown() const;
    // Reads the bases and scans again (after a scan was recorded) and shows the
    // newest scan of the base shown.
    void Reload();

private:
    void LoadBases(const std::string& preferred);
    void LoadScans();
    void ShowScan();
    void UpdateBreadcrumb();
    void UpdateLegend();
    void ShowContextMenu(uint32_t node, const QPoint& at);

    HistoryPlace history_;  // the file, or the database HistoryDatabase names
    PictureCommands commands_;
    std::vector<std::string> bases_;
    std::vector<ScanSummary> scans_;
    std::shared_ptr<ScanTree> tree_;
    QComboBox* baseBox_ = nullptr;
    QComboBox* scanBox_ = nullptr;
    QComboBox* colourBox_ = nullptr;
    QSpinBox* depthBox_ = nullptr;
    QLabel* breadcrumb_ = nullptr;
    QLabel* status_ = nullptr;
    SpaceMapView* map_ = nullptr;
    LegendView* legend_ = nullptr;
};

}  // namespace quillory::ui
