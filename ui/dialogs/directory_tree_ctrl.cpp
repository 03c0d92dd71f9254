/*
 * Shows volumes as top-level items and reads a directory's subdirectories only when it is
 * expanded, discarding them again on collapse. Each item keeps its on-disk name bytes in a data
 * role, and GetTreeItemPath rebuilds a full path by walking up the parents. Top-level items also
 * store their VolumeKind and, for removable and optical drives, the last seen medium serial. Every
 * expansion, whether by the user or through Expand from SelectPath, arrives in OnItemExpanded.
 * That handler may defer itself, discard a changed medium, delete a vanished directory or populate
 * from disk, and it records the outcome in lastExpansion_; adjusting_ lets the control expand or
 * collapse items itself without re-entering its handlers.
 */
#include "ui/dialogs/directory_tree_ctrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace quillory::ui {

namespace {

// Item data: the raw name (top level: the whole path), the volume kind and the
// serial of the medium last seen in a removable or optical drive.
constexpr int kRawNameRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kSerialRole = Qt::UserRole + 2;

// Built from the stored bytes rather than the displayed text, which is a UTF-8 decoding and may
// not map back to the same bytes.
std::string RawName(const QTreeWidgetItem* item) {
    const QByteArray raw = item->data(0, kRawNameRole).toByteArray();
    return std::string(raw.constData(), static_cast<size_t>(raw.size()));
}

// The display text and the raw bytes are set together; later path building and lookups use the raw
// bytes only.
void SetRawName(QTreeWidgetItem* item, const std::string& name) {
    item->setText(0, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    item->setData(0, kRawNameRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

// The indicator policy is what offers the expand arrow while an item's children are not yet read.
void SetIndicator(QTreeWidgetItem* item, bool show) {
    item->setChildIndicatorPolicy(show ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator);
}

// Sibling order: alphabetical without regard to case, exact bytes breaking ties.
bool NameLess(const std::string& a, const std::string& b) {
    const int folded = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
                           .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive);
    // Ties in the case-insensitive order fall back to the bytes, so the order is total. "b" and
    // "B" are equal when folded, and "B" (0x42) then sorts before "b" (0x62).
    return folded != 0 ? folded < 0 : a < b;
}

QString KindName(VolumeKind kind) {
    switch (kind) {
    case VolumeKind::Removable: return QObject::tr("Removable volume");
    case VolumeKind::Optical: return QObject::tr("CD/DVD");
    case VolumeKind::Network: return QObject::tr("Network volume");
    case VolumeKind::RamDisk: return QObject::tr("RAM disk");
    // Fixed, and any value not listed in the switch, falls through to "Local disk".
    case VolumeKind::Fixed: break;
    }
    return QObject::tr("Local disk");
}

// The pictures are drawn on a 16-unit grid and rendered at 16 and 32 pixels.
using Painting = void (*)(QPainter&);

// Each picture is painted at 16 and at 32 pixels. With a selectedPaint, each size also gets a
// QIcon::Selected pixmap, so selected items show the second picture.
QIcon Render(Painting paint, Painting selectedPaint = nullptr) {
    QIcon icon;
    for (int size : {16, 32}) {
        for (int selected = 0; selected < (selectedPaint ? 2 : 1); ++selected) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            // The scale maps the 16-unit drawing grid onto the pixmap, so at 32 pixels every shape
            // is drawn twice as large.
            p.scale(size / 16.0, size / 16.0);
            (selected ? selectedPaint : paint)(p);
            // Painting is ended before the pixmap is handed to the icon.
            p.end();
            icon.addPixmap(pixmap, selected ? QIcon::Selected : QIcon::Normal);
        }
    }
    return icon;
}

const QColor kOutline(0x3c, 0x44, 0x4c);

void DrawSlab(QPainter& p, const QColor& body) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5);
}

void PaintFixed(QPainter& p) {
    DrawSlab(p, QColor(0xc8, 0xcd, 0xd2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0xb8, 0x4b));
    p.drawRect(QRectF(11, 8, 2, 1.5));
}

void PaintRemovable(QPainter& p) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(0xd0, 0xd4, 0xd8));
    p.drawRect(QRectF(10.5, 6.5, 4, 4));
    p.setBrush(QColor(0x2f, 0x6f, 0xc4));
    p.drawRoundedRect(QRectF(1.5, 4.5, 9, 8), 1.5, 1.5);
}

void PaintOptical(QPainter& p) {
    QRadialGradient shine(QPointF(6, 6), 8);
    shine.setColorAt(0, QColor(0xf4, 0xf6, 0xf8));
    shine.setColorAt(1, QColor(0xa8, 0xb4, 0xc8));
    p.setPen(QPen(kOutline, 1));
    p.setBrush(shine);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 6, 4, 4));
}

void PaintNetwork(QPainter& p) {
    DrawSlab(p, QColor(0xc8, 0xcd, 0xd2));
    p.setPen(QPen(kOutline, 1));
    p.drawLine(QPointF(8, 11.5), QPointF(8, 14.5));
    p.drawLine(QPointF(3, 14.5), QPointF(13, 14.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x6f, 0xc4));
    p.drawEllipse(QRectF(5.5, 1, 5, 5));
}

void PaintRam(QPainter& p) {
    p.setPen(QPen(kOutline, 1));
    for (int i = 0; i < 4; ++i) {
        const qreal x = 4 + 2.7 * i;
        p.drawLine(QPointF(x, 2), QPointF(x, 4.5));
        p.drawLine(QPointF(x, 11.5), QPointF(x, 14));
    }
    p.setBrush(QColor(0x2a, 0x8a, 0x4a));
    p.drawRect(QRectF(2.5, 4.5, 11, 7));
    p.setBrush(QColor(0x18, 0x18, 0x18));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(5, 6.5, 6, 3));
}

const QColor kFolder(0xe8, 0xb8, 0x4a);

void PaintFolderClosed(QPainter& p) {
    QPainterPath folder;
    folder.moveTo(1.5, 3.5);
    folder.lineTo(6, 3.5);
    folder.lineTo(7.5, 5);
    folder.lineTo(14.5, 5);
    folder.lineTo(14.5, 13.5);
    folder.lineTo(1.5, 13.5);
    folder.closeSubpath();
    p.setPen(QPen(QColor(0x9a, 0x6e, 0x14), 1));
    p.setBrush(kFolder);
    p.drawPath(folder);
}

void PaintFolderOpen(QPainter& p) {
    PaintFolderClosed(p);
    QPainterPath flap;
    flap.moveTo(3.5, 7.5);
    flap.lineTo(15.5, 7.5);
    flap.lineTo(13.5, 13.5);
    flap.lineTo(1.5, 13.5);
    flap.closeSubpath();
    p.setBrush(kFolder.lighter(118));
    p.drawPath(flap);
}

// A function-level static created on first use. Each tree copies it in its constructor, so a later
// change affects only trees built afterwards.
CDirectoryTreeCtrl::VolumeSource& DefaultSource() {
    static CDirectoryTreeCtrl::VolumeSource source;
    return source;
}

}  // namespace

void CDirectoryTreeCtrl::SetDefaultVolumeSource(VolumeSource source) { DefaultSource() = std::move(source); }

// source_ takes a copy of the default source at construction.
CDirectoryTreeCtrl::CDirectoryTreeCtrl(QWidget* parent) : QTreeWidget(parent), source_(DefaultSource()) {
    setObjectName(QStringLiteral("DirectoryTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setIconSize(QSize(16, 16));
    setAnimated(false);
    connect(this, &QTreeWidget::itemExpanded, this, &CDirectoryTreeCtrl::OnItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &CDirectoryTreeCtrl::OnItemCollapsed);
}

QIcon CDirectoryTreeCtrl::VolumeIcon(VolumeKind kind) {
    // Built once, on the first call. The array is indexed by the kind's numeric value, and its
    // order Fixed, Removable, Optical, Network, RamDisk must match the enum's numbering.
    static const QIcon icons[] = {Render(PaintFixed), Render(PaintRemovable), Render(PaintOptical),
                                  Render(PaintNetwork), Render(PaintRam)};
    return icons[static_cast<int>(kind)];
}

QIcon CDirectoryTreeCtrl::DirectoryIcon() {
    static const QIcon icon = Render(PaintFolderClosed, PaintFolderOpen);
    return icon;
}

VolumeKind CDirectoryTreeCtrl::KindOf(const QTreeWidgetItem* topLevelItem) {
    return static_cast<VolumeKind>(topLevelItem->data(0, kKindRole).toInt());
}

// True for an item with loaded children, or for one still marked as possibly having some.
bool CDirectoryTreeCtrl::ShowsExpandIndicator(const QTreeWidgetItem* item) {
    return item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

int CDirectoryTreeCtrl::FillDrives() {
    int added = 0;
    for (const TopLevelVolume& volume : source_.TopLevel()) {
        auto* item = new QTreeWidgetItem;
        SetRawName(item, volume.Path);
        item->setData(0, kKindRole, static_cast<int>(volume.Kind));
        item->setIcon(0, VolumeIcon(volume.Kind));
        item->setToolTip(0, KindName(volume.Kind));
        // Optical drives record their serial now, so the first expansion can tell whether the disc
        // was swapped after the list was filled. Removable drives get their serial on first
        // expansion.
        switch (volume.Kind) {
        case VolumeKind::Removable:
            // Not read until the user asks: the drive may be empty or slow.
            SetIndicator(item, true);
            break;
        case VolumeKind::Optical:
            SetIndicator(item, true);
            if (auto serial = source_.Serial(volume.Path)) item->setData(0, kSerialRole, QString::fromStdString(*serial));
            break;
        default:
            // Other volumes are probed at once: the arrow shows only if the top directory holds a
            // subdirectory.
            SetIndicator(item, HasSubdirectory(volume.Path));
            break;
        }
        addTopLevelItem(item);
        ++added;
    }
    return added;
}

std::string CDirectoryTreeCtrl::GetTreeItemPath(const QTreeWidgetItem* item) const {
    std::string path;
    for (; item; item = item->parent()) {
        std::string text = RawName(item);
        // A '/' is added between levels unless the upper name already ends in one. Top "/" with
        // "usr" and "lib" gives "/usr/lib", and top "/mnt/data" with child "x" gives
        // "/mnt/data/x".
        if (!path.empty() && (text.empty() || text.back() != '/')) text += '/';
        path.insert(0, text);
    }
    return path;
}

void CDirectoryTreeCtrl::SetExpandedQuietly(QTreeWidgetItem* item, bool expanded) {
    // The previous value is restored rather than cleared, so a quiet change nested inside another
    // keeps the outer one quiet.
    const bool was = adjusting_;
    adjusting_ = true;
    item->setExpanded(expanded);
    adjusting_ = was;
}

bool CDirectoryTreeCtrl::MediumChanged(QTreeWidgetItem* top) {
    const VolumeKind kind = KindOf(top);
    // Only removable and optical volumes can swap media; other kinds always report no change.
    if (kind != VolumeKind::Removable && kind != VolumeKind::Optical) return false;
    const std::optional<std::string> serial = source_.Serial(RawName(top));
    const QVariant stored = top->data(0, kSerialRole);
    // The medium counts as unchanged when a serial is read and either none was stored yet or it
    // matches. A missing serial always counts as a change; VolumeSerial gives none when the mount
    // point is not in the mount table.
    if (serial && (!stored.isValid() || stored.toString() == QString::fromStdString(*serial))) {
        top->setData(0, kSerialRole, QString::fromStdString(*serial));
        return false;
    }
    // The stored serial is replaced, or erased when none was read, so the next expansion compares
    // against the new medium.
    top->setData(0, kSerialRole, serial ? QVariant(QString::fromStdString(*serial)) : QVariant());
    // Whatever was shown belongs to the old medium (or to none).
    SelectInsteadOfDescendant(top);
    // The top item is collapsed quietly so OnItemCollapsed does not run and re-probe. Its
    // indicator is then forced on so another expansion can read the new medium.
    SetExpandedQuietly(top, false);
    qDeleteAll(top->takeChildren());
    SetIndicator(top, true);
    return true;
}

bool CDirectoryTreeCtrl::ExpansionMayRemove(QTreeWidgetItem* item) const {
    const QTreeWidgetItem* top = item;
    while (top->parent()) top = top->parent();
    const VolumeKind kind = KindOf(top);
    // Below the top level, an item whose path is no longer a directory would be deleted on
    // expansion; the top level itself is never checked this way.
    return kind == VolumeKind::Removable || kind == VolumeKind::Optical ||
           (item != top && !IsDirectoryPath(GetTreeItemPath(item)));
}

namespace {
// A counter rather than a flag, so nested key or viewport events each add one and the depth
// returns to zero only when the outermost event returns.
struct InputScope {
    explicit InputScope(int& depth) : depth_(depth) { ++depth_; }
    ~InputScope() { --depth_; }
    int& depth_;
};
}  // namespace

void CDirectoryTreeCtrl::keyPressEvent(QKeyEvent* event) {
    InputScope scope(inputDepth_);
    QTreeWidget::keyPressEvent(event);
}
bool CDirectoryTreeCtrl::viewportEvent(QEvent* event) {
    InputScope scope(inputDepth_);
    return QTreeWidget::viewportEvent(event);
}

void CDirectoryTreeCtrl::OnItemExpanded(QTreeWidgetItem* item) {
    // Expansions made by this control through SetExpandedQuietly are ignored here.
    if (adjusting_) return;
    // The view still works on the item it expands for a key or a click: removing
    // items under it then leaves it with stale rows (a crash later), so that
    // expansion is handled once the view has finished with the event.
    if (inputDepth_ > 0 && ExpansionMayRemove(item)) {
        // Queued, so the lambda runs from the event loop after the key or click handler has
        // returned. The persistent index follows the row, or becomes invalid if the item was
        // removed in the meantime. An item that was collapsed again by then is left alone.
        QMetaObject::invokeMethod(
            this,
            [this, index = QPersistentModelIndex(indexFromItem(item))] {
                if (QTreeWidgetItem* expanded = index.isValid() ? itemFromIndex(index) : nullptr)
                    if (expanded->isExpanded()) OnItemExpanded(expanded);
            },
            Qt::QueuedConnection);
        return;
    }
    const std::string path = GetTreeItemPath(item);
    QTreeWidgetItem* top = item;
    while (top->parent()) top = top->parent();
    // When this returns true, every item below the top has been deleted, including item itself if
    // it lies below the top, so item must not be touched afterwards.
    if (MediumChanged(top)) {
        lastExpansion_ = Expansion::MediumChanged;
        return;
    }
    // A top-level path counts as existing: it may be an empty mount point.
    if (item != top && !IsDirectoryPath(path)) {
        lastExpansion_ = Expansion::Removed;
        // The current item moves to the parent before the delete, so the selection lands there
        // instead of vanishing.
        if (item->isSelected()) setCurrentItem(item->parent());
        delete item;
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Children from an earlier reading are discarded so that every expansion lists the disk
    // afresh.
    qDeleteAll(item->takeChildren());
    // Zero covers both a directory that cannot be listed and one with no subdirectories. Either
    // way the expansion is Refused and the item is folded back quietly.
    if (Populate(item, path) == 0) {
        lastExpansion_ = Expansion::Refused;
        SetExpandedQuietly(item, false);
    } else {
        lastExpansion_ = Expansion::Expanded;
    }
    QApplication::restoreOverrideCursor();
}

// If any selected item lies below item, item itself becomes current; a selection outside item's
// subtree is left alone.
void CDirectoryTreeCtrl::SelectInsteadOfDescendant(QTreeWidgetItem* item) {
    // The selection does not vanish with the children thrown away: it moves up
    // to the item that keeps them, as the base directory does.
    for (QTreeWidgetItem* selected : selectedItems()) {
        for (QTreeWidgetItem* above = selected->parent(); above; above = above->parent()) {
            if (above == item) {
                setCurrentItem(item);
                return;
            }
        }
    }
}

void CDirectoryTreeCtrl::OnItemCollapsed(QTreeWidgetItem* item) {
    if (adjusting_) return;
    SelectInsteadOfDescendant(item);
    qDeleteAll(item->takeChildren());
    // A top-level item always keeps its arrow; a directory gets it back only if the disk still
    // shows a subdirectory.
    SetIndicator(item, IsTopLevel(item) || HasSubdirectory(GetTreeItemPath(item)));
}

int CDirectoryTreeCtrl::Populate(QTreeWidgetItem* item, const std::string& path) {
    std::optional<std::vector<std::string>> names = ListSubdirectories(path);
    // Below the top level, a failed listing removes the arrow.
    if (!names) {
        // A volume that cannot be listed keeps its indicator for another try.
        SetIndicator(item, IsTopLevel(item));
        return 0;
    }
    // Children are added in NameLess order.
    std::sort(names->begin(), names->end(), NameLess);
    QList<QTreeWidgetItem*> children;
    children.reserve(static_cast<qsizetype>(names->size()));
    for (const std::string& name : *names) {
        auto* child = new QTreeWidgetItem;
        SetRawName(child, name);
        child->setIcon(0, DirectoryIcon());
        // Each child is probed for subdirectories now, so its arrow is accurate before it is
        // expanded; this costs one directory read per child.
        SetIndicator(child, HasSubdirectory(JoinTreePath(path, name)));
        children << child;
    }
    item->addChildren(children);
    // A successful but empty listing removes the item's own arrow.
    SetIndicator(item, !children.isEmpty());
    return static_cast<int>(children.size());
}

CDirectoryTreeCtrl::Expansion CDirectoryTreeCtrl::Expand(QTreeWidgetItem* item) {
    // An item that is already expanded is reported as Expanded without being read again, since
    // setExpanded would emit no signal for it.
    if (item->isExpanded()) return Expansion::Expanded;
    // Preset so that an expansion the handler ignores because adjusting_ is set still reads as
    // Expanded. setExpanded emits itemExpanded, and OnItemExpanded overwrites this value before
    // setExpanded returns.
    lastExpansion_ = Expansion::Expanded;
    item->setExpanded(true);
    return lastExpansion_;
}

bool CDirectoryTreeCtrl::SelectPath(const std::string& path, bool select) {
    QTreeWidgetItem* current = nullptr;
    size_t matched = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = topLevelItem(i);
        const std::string root = RawName(top);
        if (root.empty() || path.compare(0, root.size(), root) != 0) continue;
        // The match must end at a path boundary. For "/mnt/data/x", "/mnt/data" matches,
        // "/mnt/dat" does not because the next character is 'a', and "/" matches because it ends
        // in '/'. The longest match wins, here "/mnt/data" with length 9.
        const bool boundary = path.size() == root.size() || root.back() == '/' || path[root.size()] == '/';
        if (boundary && root.size() > matched) {
            current = top;
            matched = root.size();
        }
    }
    if (!current) return false;
    std::string rest = path.substr(matched);
    // What remains is the chain of names below the chosen top, for example "x".
    if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    while (!rest.empty()) {
        const Expansion outcome = Expand(current);
        // A Refused outcome does not stop the loop here; it leaves no children, so the search for
        // part fails just after. Removed or MediumChanged mean that current, or an item above it,
        // may be gone.
        if (outcome == Expansion::Removed || outcome == Expansion::MediumChanged) return false;
        const size_t slash = rest.find('/');
        const std::string part = rest.substr(0, slash);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < current->childCount() && !next; ++i) {
            if (RawName(current->child(i)) == part) next = current->child(i);
        }
        if (!next) return false;
        current = next;
        // When there is no further '/', the last name is consumed and the loop ends.
        rest.erase(0, slash == std::string::npos ? rest.size() : slash + 1);
    }
    // The final item is expanded too. A Refused outcome here, such as an empty directory, still
    // counts as found.
    const Expansion outcome = Expand(current);
    if (outcome == Expansion::Removed || outcome == Expansion::MediumChanged) return false;
    if (select) {
        setCurrentItem(current);
        scrollToItem(current);
    }
    return true;
}

}  // namespace quillory::ui
