// The space map itself: a squarified treemap of a recorded scan's directories,
// nested to a chosen depth, coloured by growth, owner or age. Hover names a
// rectangle's figures; a click or Return zooms in, Backspace goes up; the arrow
// keys move between neighbouring rectangles.
#pragma once

#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "history/scan_tree.h"
#include "report/treemap_layout.h"
#include "ui/pictures/map_colouring.h"
#include "ui/pictures/map_render.h"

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

    // Lays out and draws the map at the current size now, on this thread; the picture.
    const QImage& DrawNow();
    // The picture shown is of the map as it is now (not one being redrawn).
    bool PictureIsCurrent() const;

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
    // A new picture is shown (the owners of the legend may have changed).
    void PictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    MapState State() const;
    MapJob JobFor(const MapState& state) const;
    // The geometry of the map as it is now: the picture's, or laid out here.
    const MapPicture& Geometry();
    // Asks a worker for the picture of the map as it is now.
    void Redraw();
    void Adopt();
    void Invalidate();
    void MoveCurrent(int dx, int dy);

    std::shared_ptr<const ScanTree> tree_;
    uint64_t generation_ = 0;  // of tree_: pictures of an earlier tree are stale
    std::shared_ptr<const TreemapTree> layoutTree_;
    uint32_t root_ = 0;
    uint32_t current_ = 0;
    int depth_ = 3;
    MapColouring colouring_ = MapColouring::Growth;
    // What was read from the disk holds for every picture of the tree.
    std::shared_ptr<MapFactsCache> facts_ = std::make_shared<MapFactsCache>();
    int64_t now_ = 0;
    // The map as last drawn: while it is redrawn, after a resize or a zoom, it is
    // shown stretched, and a move of the chosen rectangle draws only its frame over it.
    std::shared_ptr<const MapPicture> picture_;
    std::shared_ptr<const MapPicture> geometry_;
    QFutureWatcher<MapPicture> worker_;
    std::optional<MapState> drawing_;  // the state the worker draws
    QTimer settle_;
};

}  // namespace quillory::ui
