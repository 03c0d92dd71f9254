// The space map itself: a squarified treemap of a recorded scan's directories,
// nested to a chosen depth, coloured by growth, owner or age. Hover names a
// rectangle's figures; a click or Return zooms in, Backspace goes up; the arrow
// keys move between neighbouring rectangles.
#pragma once

#include <QHash>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "history/scan_tree.h"
#include "report/treemap_layout.h"
#include "ui/pictures/map_colouring.h"

namespace quillory::ui {

class SpaceMapView : public QWidget {
    Q_OBJECT

public:
    explicit SpaceMapView(QWidget* parent = nullptr);

    void SetTree(std::shared_ptr<const ScanTree> tree);
    const ScanTree* Tree() const { return tree_.get(); }
    void SetDepth(int depth);
    int Depth() const { return depth_; }
    void SetColouring(MapColouring colouring);
    MapColouring Colouring() const { return colouring_; }
    // The legend of the current colouring (owners are those of the shown directories).
    QVector<LegendEntry> Legend();

    uint32_t Root() const { return root_; }
    void ZoomTo(uint32_t node);
    void ZoomOut();
    uint32_t Current() const { return current_; }
    void SetCurrent(uint32_t node);

    // Lays out and draws the map at the current size now; the picture.
    const QImage& DrawNow();

    // The whole path of a node, as bytes.
    std::string PathOf(uint32_t node) const;
    // What the tooltip says of node (its own files when own), as rich text.
    QString Describe(uint32_t node, bool own) const;
    // The directory under a point, and whether the point is on its own files.
    bool HitTest(const QPointF& at, uint32_t* node, bool* own);
    // Where node is drawn; empty when it is not.
    QRectF RectOf(uint32_t node);

signals:
    void RootChanged(uint32_t root);
    void CurrentChanged(uint32_t node);
    void ContextMenuAsked(uint32_t node, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Relayout();
    void Render();
    void Invalidate();
    void MoveCurrent(int dx, int dy);
    const DirectoryFacts& FactsOf(uint32_t node);
    QColor FillOf(uint32_t node, bool* hatched);

    std::shared_ptr<const ScanTree> tree_;
    TreemapTree layoutTree_;
    std::vector<TreemapNodeRect> rects_;
    std::vector<uint32_t> paintOrder_;  // laid nodes, parents first
    bool layoutValid_ = false;
    uint32_t root_ = 0;
    uint32_t current_ = 0;
    int depth_ = 3;
    MapColouring colouring_ = MapColouring::Growth;
    std::unique_ptr<MapPalette> palette_;
    QHash<uint32_t, DirectoryFacts> facts_;
    int64_t now_ = 0;
    // The map as last drawn: a resize shows it scaled until the size settles, and
    // a move of the chosen rectangle draws only its frame over it.
    QImage picture_;
    bool pictureValid_ = false;
    QTimer settle_;
};

}  // namespace quillory::ui
