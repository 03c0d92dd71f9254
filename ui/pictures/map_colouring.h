// How the space map colours a directory, and the legend that names every colour.
// Colours start from the window's palette (its base and text), so that the map
// and its legend stay readable on a dark desktop theme.
#pragma once

#include <QColor>
#include <QHash>
#include <QPalette>
#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

#include "history/scan_tree.h"

namespace quillory::ui {

enum class MapColouring { Growth, Owner, Age };

// What is known of a directory on disk now, for the owner and age colourings.
struct DirectoryFacts {
    bool Found = false;
    QString Owner;
    int64_t Modified = 0;
};

struct LegendEntry {
    QColor Colour;
    QString Text;
    bool Hatched = false;  // unknown or unreadable
    bool Dotted = false;   // a directory's own files
};

class MapPalette {
public:
    MapPalette(const QPalette& palette, MapColouring colouring);

    // Growth: the change of a directory since the compared scan, on a scale that
    // diverges from the palette's base colour.
    QColor ForGrowth(const ScanTreeNode& node, bool compared, bool* hatched) const;
    // Owner: one colour per owner among the largest, one for the rest.
    void SetOwners(const QVector<QPair<QString, uint64_t>>& ownersBySize);
    QColor ForOwner(const DirectoryFacts& facts, bool* hatched) const;
    // Age of the directory's last change, in bands, against now.
    QColor ForAge(const DirectoryFacts& facts, int64_t now, bool* hatched) const;

    QVector<LegendEntry> Legend(bool compared) const;
    // A readable text colour on fill: the palette's text or base colour.
    QColor TextOn(const QColor& fill) const;
    QColor Border() const { return border_; }

    static constexpr int kNamedOwners = 8;

private:
    QColor Mix(const QColor& to, double amount) const;

    MapColouring colouring_;
    QColor base_, text_, border_, unknown_;
    QStringList owners_;
};

// A path as bytes, readable: invalid UTF-8 and control characters as \xNN.
QString DisplayBytes(const std::string& bytes);

}  // namespace quillory::ui
