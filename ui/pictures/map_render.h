// Laying out and drawing the space map, apart from its window: a job holds copies of
// everything it reads, so that it runs on a worker thread while the window stays
// free, and hands back the picture with the geometry it was drawn from.
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QSize>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "history/scan_tree.h"
#include "report/treemap_layout.h"
#include "ui/pictures/map_colouring.h"

namespace quillory::ui {

// What a picture is of: a picture of other inputs is stale.
struct MapState {
    uint64_t Generation = 0;  // of the tree shown
    uint32_t Root = 0;
    int Depth = 3;
    MapColouring Colouring = MapColouring::Growth;
    QSize Size;
    bool operator==(const MapState&) const = default;
};

// Owners and times read from the disk for one tree, kept for every picture of it:
// workers add to it, one at a time.
struct MapFactsCache {
    std::mutex Lock;
    QHash<uint32_t, DirectoryFacts> Facts;
};

struct MapJob {
    MapState State;
    std::shared_ptr<const ScanTree> Tree;
    std::shared_ptr<const TreemapTree> Layout;
    qreal PixelRatio = 1;
    QFont Font;
    QPalette Palette;
    int64_t Now = 0;
    // Owners and times already read from the disk; those the picture needs are added.
    std::shared_ptr<MapFactsCache> Facts;
};

struct MapPicture {
    MapState State;
    QImage Image;  // null when only laid out
    std::vector<TreemapNodeRect> Rects;
    std::vector<uint32_t> PaintOrder;  // laid nodes, parents first
    std::shared_ptr<MapPalette> Colours;
};

// The whole path of a node of tree, as bytes.
std::string MapPathOf(const ScanTree& tree, uint32_t node);

// Lays the map out. Whole: also reads what the owner and age colourings need from
// the disk (lstat per shown directory) and draws it; else the geometry alone.
MapPicture MakeMapPicture(MapJob job, bool whole);

}  // namespace quillory::ui
