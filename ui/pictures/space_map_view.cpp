#include "ui/pictures/space_map_view.h"

#include <sys/stat.h>

#include <QContextMenuEvent>
#include <QDateTime>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "platform/owners.h"

namespace quillory::ui {

namespace {

QString SizeText(uint64_t bytes) {
    const QLocale locale;
    return QObject::tr("%1 (%2 bytes)").arg(locale.formattedDataSize(static_cast<qint64>(std::min<uint64_t>(bytes, INT64_MAX))),
                                            locale.toString(static_cast<qulonglong>(bytes)));
}

QString SignedSizeText(uint64_t then, uint64_t now) {
    const QLocale locale;
    const uint64_t delta = now >= then ? now - then : then - now;
    const QString sign = now >= then ? QStringLiteral("+") : QString(QChar(0x2212));
    return sign + locale.formattedDataSize(static_cast<qint64>(std::min<uint64_t>(delta, INT64_MAX))) +
           QStringLiteral(" (") + sign + locale.toString(static_cast<qulonglong>(delta)) + QObject::tr(" bytes)");
}

QString Percent(double part, double whole) {
    return whole > 0 ? QLocale().toString(100.0 * part / whole, 'f', 1) + QStringLiteral("%") : QStringLiteral("-");
}

}  // namespace

SpaceMapView::SpaceMapView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(200, 150);
    setAttribute(Qt::WA_OpaquePaintEvent);
    settle_.setSingleShot(true);
    settle_.setInterval(80);
    connect(&settle_, &QTimer::timeout, this, [this] { update(); });
}

void SpaceMapView::Invalidate() {
    layoutValid_ = false;
    pictureValid_ = false;
    update();
}

void SpaceMapView::SetTree(std::shared_ptr<const ScanTree> tree) {
    tree_ = std::move(tree);
    facts_.clear();
    pictureValid_ = false;
    layoutTree_ = {};
    if (tree_) {
        layoutTree_.Size.reserve(tree_->Nodes.size());
        for (const ScanTreeNode& node : tree_->Nodes) layoutTree_.Size.push_back(node.Size);
        layoutTree_.ChildStart = tree_->ChildStart;
        layoutTree_.ChildList = tree_->ChildList;
    }
    root_ = current_ = 0;
    now_ = QDateTime::currentSecsSinceEpoch();
    Invalidate();
    emit RootChanged(root_);
    emit CurrentChanged(current_);
}

void SpaceMapView::SetDepth(int depth) {
    if (depth == depth_) return;
    depth_ = depth;
    Invalidate();
}

void SpaceMapView::SetColouring(MapColouring colouring) {
    colouring_ = colouring;
    Invalidate();
}

void SpaceMapView::ZoomTo(uint32_t node) {
    if (!tree_ || node >= tree_->Nodes.size()) return;
    root_ = node;
    current_ = node;
    Invalidate();
    emit RootChanged(root_);
    emit CurrentChanged(current_);
}

void SpaceMapView::ZoomOut() {
    if (!tree_ || root_ == 0) return;
    const uint32_t from = root_;
    ZoomTo(tree_->Nodes[root_].Parent);
    SetCurrent(from);
}

void SpaceMapView::SetCurrent(uint32_t node) {
    if (!tree_ || node >= tree_->Nodes.size() || node == current_) return;
    current_ = node;
    update();
    emit CurrentChanged(current_);
}

std::string SpaceMapView::PathOf(uint32_t node) const {
    if (!tree_) return {};
    std::string path = tree_->Scan.Base;
    const std::string& below = tree_->Nodes[node].Path;
    if (!below.empty()) {
        if (path.empty() || path.back() != '/') path += '/';
        path += below;
    }
    return path;
}

const DirectoryFacts& SpaceMapView::FactsOf(uint32_t node) {
    auto found = facts_.find(node);
    if (found != facts_.end()) return *found;
    // Read from the disk as it is now (the history keeps no owner or time per
    // directory); lstat follows no link a user could have put in the way.
    DirectoryFacts facts;
    struct stat st;
    const std::string path = PathOf(node);
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        static OwnerLookup owners(false);
        facts.Found = true;
        facts.Owner = QString::fromStdString(owners.UserName(st.st_uid));
        facts.Modified = st.st_mtim.tv_sec;
    }
    return *facts_.insert(node, facts);
}

QColor SpaceMapView::FillOf(uint32_t node, bool* hatched) {
    switch (colouring_) {
    case MapColouring::Growth: return palette_->ForGrowth(tree_->Nodes[node], tree_->Earlier.has_value(), hatched);
    case MapColouring::Owner: return palette_->ForOwner(FactsOf(node), hatched);
    case MapColouring::Age: return palette_->ForAge(FactsOf(node), now_, hatched);
    }
    return {};
}

void SpaceMapView::Relayout() {
    layoutValid_ = true;
    palette_ = std::make_unique<MapPalette>(palette(), colouring_);
    rects_.clear();
    paintOrder_.clear();
    if (!tree_ || tree_->Nodes.empty()) return;
    TreemapOptions options;
    options.MaxDepth = depth_;
    options.Border = 2;
    options.Header = fontMetrics().height() + 2;
    options.HeaderMinHeight = 3 * options.Header;
    options.MinSide = 6;
    rects_ = LayOutTree(layoutTree_, root_, MapRect{0, 0, static_cast<double>(width()), static_cast<double>(height())},
                        options);
    for (uint32_t n = 0; n < rects_.size(); ++n)
        if (rects_[n].Laid) paintOrder_.push_back(n);
    std::stable_sort(paintOrder_.begin(), paintOrder_.end(),
                     [&](uint32_t a, uint32_t b) { return rects_[a].Depth < rects_[b].Depth; });
    if (colouring_ == MapColouring::Owner) {
        QHash<QString, uint64_t> byOwner;
        for (uint32_t n : paintOrder_) {
            const DirectoryFacts& facts = FactsOf(n);
            if (facts.Found) byOwner[facts.Owner] += rects_[n].Opened ? tree_->Nodes[n].OwnSize : tree_->Nodes[n].Size;
        }
        QVector<QPair<QString, uint64_t>> ranked;
        for (auto it = byOwner.begin(); it != byOwner.end(); ++it) ranked.append({it.key(), it.value()});
        std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
        palette_->SetOwners(ranked);
    }
}

QVector<LegendEntry> SpaceMapView::Legend() {
    if (!layoutValid_) Relayout();
    return palette_->Legend(tree_ && tree_->Earlier.has_value());
}

void SpaceMapView::resizeEvent(QResizeEvent*) {
    layoutValid_ = false;
    pictureValid_ = false;
    settle_.start();
}

void SpaceMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!pictureValid_) {
        if (settle_.isActive() && !picture_.isNull()) {
            // Still being resized: the last picture, stretched, keeps the window
            // responsive; the map is laid out again once the size holds still.
            painter.drawImage(rect(), picture_);
            return;
        }
        Render();
    }
    painter.drawImage(0, 0, picture_);
    if (current_ != root_ && current_ < rects_.size() && rects_[current_].Laid) {
        const MapRect& c = rects_[current_].Outer;
        painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(c.X + 1.5, c.Y + 1.5, c.W - 3, c.H - 3));
    }
}

const QImage& SpaceMapView::DrawNow() {
    layoutValid_ = false;
    Render();
    return picture_;
}

void SpaceMapView::Render() {
    if (!layoutValid_) Relayout();
    pictureValid_ = true;
    const qreal ratio = devicePixelRatioF();
    picture_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(ratio);
    QPainter painter(&picture_);
    painter.setFont(font());
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (!tree_ || rects_.empty()) {
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, tr("No recorded scan to show."));
        return;
    }
    const QFontMetrics metrics = fontMetrics();
    const QColor border = palette_->Border();
    const QColor hatch = palette().color(QPalette::Text);
    for (uint32_t n : paintOrder_) {
        const TreemapNodeRect& r = rects_[n];
        // Below a pixel a rectangle shows nothing of its own; its parent's fill stands for it.
        if (r.Outer.W < 1 || r.Outer.H < 1) continue;
        const QRectF outer(r.Outer.X, r.Outer.Y, r.Outer.W, r.Outer.H);
        bool hatched = false;
        const QColor fill = FillOf(n, &hatched);
        painter.fillRect(outer, fill);
        if (hatched) painter.fillRect(outer, QBrush(hatch, Qt::BDiagPattern));
        if (r.Outer.W >= 3 && r.Outer.H >= 3) {
            painter.setPen(border);
            painter.drawRect(outer.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        if (r.Opened && r.Own.W > 0 && r.Own.H > 0) {
            // A directory's own files: its colour, marked apart from its subdirectories.
            const QRectF own(r.Own.X, r.Own.Y, r.Own.W, r.Own.H);
            painter.fillRect(own, QBrush(border, Qt::Dense6Pattern));
        }
        // Labels where they fit: in the name strip of an opened directory, in the
        // middle of one that is not.
        const double available = outer.width() - 6;
        if (available < metrics.averageCharWidth() * 3 || outer.height() < metrics.height() + 2) continue;
        const QString name = n == root_ && n == 0 ? DisplayBytes(tree_->Scan.Base) : DisplayBytes(tree_->Nodes[n].Name);
        const QString label = metrics.elidedText(name.isEmpty() ? QStringLiteral("/") : name, Qt::ElideMiddle,
                                                 static_cast<int>(available));
        painter.setPen(palette_->TextOn(fill));
        if (r.Opened) {
            // Children fill a directory that had no room for a name strip.
            if (outer.height() < 3 * (metrics.height() + 2)) continue;
            painter.drawText(QRectF(outer.x() + 3, outer.y() + 2, available, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             label);
        } else if (label.size() > 1) {
            QString text = label;
            if (outer.height() >= 2 * metrics.height() + 4)
                text += QLatin1Char('\n') + QLocale().formattedDataSize(static_cast<qint64>(std::min<uint64_t>(tree_->Nodes[n].Size, INT64_MAX)));
            painter.drawText(outer.adjusted(3, 2, -3, -2), Qt::AlignCenter, text);
        }
    }
}

bool SpaceMapView::HitTest(const QPointF& at, uint32_t* node, bool* own) {
    if (!layoutValid_) Relayout();
    if (!tree_ || rects_.empty() || !rects_[root_].Laid) return false;
    uint32_t n = root_;
    for (;;) {
        const TreemapNodeRect& r = rects_[n];
        if (!r.Opened) break;
        bool descended = false;
        for (uint32_t k = tree_->ChildStart[n]; k < tree_->ChildStart[n + 1]; ++k) {
            const uint32_t child = tree_->ChildList[k];
            if (rects_[child].Laid && rects_[child].Outer.Contains(at.x(), at.y())) {
                n = child;
                descended = true;
                break;
            }
        }
        if (!descended) {
            *node = n;
            *own = r.Own.Contains(at.x(), at.y());
            return true;
        }
    }
    *node = n;
    *own = false;
    return true;
}

QRectF SpaceMapView::RectOf(uint32_t node) {
    if (!layoutValid_) Relayout();
    if (node >= rects_.size() || !rects_[node].Laid) return {};
    const MapRect& r = rects_[node].Outer;
    return QRectF(r.X, r.Y, r.W, r.H);
}

QString SpaceMapView::Describe(uint32_t n, bool own) const {
    const ScanTreeNode& node = tree_->Nodes[n];
    const ScanTreeNode& base = tree_->Nodes[0];
    const ScanTreeNode& shown = tree_->Nodes[root_];
    QString html = QStringLiteral("<p style='white-space:pre'><b>%1</b>").arg(DisplayBytes(PathOf(n)).toHtmlEscaped());
    if (own) {
        html += QStringLiteral("<br>") + tr("Files directly in it: %1 in %Ln file(s)", nullptr, static_cast<int>(std::min<uint64_t>(node.OwnFiles, INT32_MAX)))
                                          .arg(SizeText(node.OwnSize));
        return html + QStringLiteral("</p>");
    }
    if (node.Unknown) {
        html += QStringLiteral("<br>") + tr("Could not be read: its size is unknown.");
        return html + QStringLiteral("</p>");
    }
    const QLocale locale;
    html += QStringLiteral("<br>") + tr("Size: %1").arg(SizeText(node.Size));
    html += QStringLiteral("<br>") + tr("Files: %1").arg(locale.toString(static_cast<qulonglong>(node.Files)));
    if (!tree_->Earlier) {
        html += QStringLiteral("<br>") + tr("Change: no earlier scan to compare with");
    } else if (node.EarlierUnknown) {
        html += QStringLiteral("<br>") + tr("Change: unknown, it could not be read in the scan of %1")
                                            .arg(locale.toString(QDateTime::fromSecsSinceEpoch(tree_->Earlier->Time), QLocale::ShortFormat));
    } else if (!node.InEarlier) {
        html += QStringLiteral("<br>") + tr("Change: new since %1").arg(locale.toString(QDateTime::fromSecsSinceEpoch(tree_->Earlier->Time), QLocale::ShortFormat));
    } else {
        QString change = SignedSizeText(node.EarlierSize, node.Size);
        if (node.EarlierSize > 0)
            change += QStringLiteral(", ") + (node.Size >= node.EarlierSize ? QStringLiteral("+") : QString(QChar(0x2212))) +
                      Percent(static_cast<double>(node.Size >= node.EarlierSize ? node.Size - node.EarlierSize : node.EarlierSize - node.Size),
                              static_cast<double>(node.EarlierSize));
        html += QStringLiteral("<br>") + tr("Change since %1: %2")
                                            .arg(locale.toString(QDateTime::fromSecsSinceEpoch(tree_->Earlier->Time), QLocale::ShortFormat), change);
    }
    html += QStringLiteral("<br>") + tr("Share: %1 of the base").arg(Percent(static_cast<double>(node.Size), static_cast<double>(base.Size)));
    if (root_ != 0)
        html += QStringLiteral(", ") + tr("%1 of %2").arg(Percent(static_cast<double>(node.Size), static_cast<double>(shown.Size)),
                                                         DisplayBytes(shown.Name).toHtmlEscaped());
    return html + QStringLiteral("</p>");
}

bool SpaceMapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        uint32_t node = 0;
        bool own = false;
        if (HitTest(help->pos(), &node, &own)) {
            QToolTip::showText(help->globalPos(), Describe(node, own), this, RectOf(node).toAlignedRect());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void SpaceMapView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) return;
    uint32_t node = 0;
    bool own = false;
    if (!HitTest(event->position(), &node, &own)) return;
    // Into the directory clicked, if it has directories to show.
    if (node != root_ && tree_->ChildStart[node + 1] > tree_->ChildStart[node]) {
        ZoomTo(node);
    } else {
        SetCurrent(node);
    }
}

void SpaceMapView::contextMenuEvent(QContextMenuEvent* event) {
    uint32_t node = current_;
    bool own = false;
    if (event->reason() == QContextMenuEvent::Mouse && !HitTest(event->pos(), &node, &own)) return;
    SetCurrent(node);
    emit ContextMenuAsked(node, event->globalPos());
}

void SpaceMapView::MoveCurrent(int dx, int dy) {
    if (!tree_ || rects_.empty()) return;
    if (current_ == root_) {
        // Nothing chosen yet: the largest directory shown.
        if (tree_->ChildStart[root_ + 1] > tree_->ChildStart[root_] && rects_[tree_->ChildList[tree_->ChildStart[root_]]].Laid)
            SetCurrent(tree_->ChildList[tree_->ChildStart[root_]]);
        return;
    }
    const uint32_t parent = tree_->Nodes[current_].Parent;
    const QRectF from = RectOf(current_);
    const QPointF centre = from.center();
    uint32_t best = current_;
    double bestScore = 0;
    for (uint32_t k = tree_->ChildStart[parent]; k < tree_->ChildStart[parent + 1]; ++k) {
        const uint32_t other = tree_->ChildList[k];
        const QRectF to = RectOf(other);
        if (other == current_ || to.isEmpty()) continue;
        const QPointF d = to.center() - centre;
        const double along = dx * d.x() + dy * d.y();
        const double across = std::abs(dx != 0 ? d.y() : d.x());
        // Beyond the current rectangle's edge in that direction, nearest first,
        // off-line ones counted as further.
        const bool beyond = dx > 0 ? to.left() >= from.right() - 1 : dx < 0 ? to.right() <= from.left() + 1
                          : dy > 0 ? to.top() >= from.bottom() - 1 : to.bottom() <= from.top() + 1;
        if (!beyond || along <= 0) continue;
        const double score = along + 2 * across;
        if (best == current_ || score < bestScore) {
            best = other;
            bestScore = score;
        }
    }
    SetCurrent(best);
}

void SpaceMapView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left: MoveCurrent(-1, 0); break;
    case Qt::Key_Right: MoveCurrent(1, 0); break;
    case Qt::Key_Up: MoveCurrent(0, -1); break;
    case Qt::Key_Down: MoveCurrent(0, 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current_ != root_ && tree_ && tree_->ChildStart[current_ + 1] > tree_->ChildStart[current_]) ZoomTo(current_);
        break;
    case Qt::Key_Backspace: ZoomOut(); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

}  // namespace quillory::ui
