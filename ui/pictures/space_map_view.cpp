/*
 * Shows the space map as a widget and keeps it in step with the tree, root, depth, colouring and
 * size, which together form a MapState. Redraw hands one MapJob at a time to the thread pool.
 * Adopt keeps the finished picture only if its state still matches, and otherwise asks again.
 * While no current picture exists, paintEvent stretches the old image, and Geometry lays the map
 * out on the calling thread, so hit tests, tooltips, clicks and arrow keys still find rectangles.
 */
#include "ui/pictures/space_map_view.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPromise>
#include <QThreadPool>
#include <QToolTip>
#include <algorithm>
#include <cmath>


namespace quillory::ui {

namespace {

// The scaled size is clamped to fit formattedDataSize's signed count; the exact count is shown
// unclamped.
QString SizeText(uint64_t bytes) {
    const QLocale locale;
    return QObject::tr("%1 (%2 bytes)").arg(locale.formattedDataSize(static_cast<qint64>(std::min<uint64_t>(bytes, INT64_MAX))),
                                            locale.toString(static_cast<qulonglong>(bytes)));
}

// The magnitude is subtracted in the right order so it never wraps: then 1500 and now 1000 give
// 500 with a minus sign, not a huge unsigned number.
QString SignedSizeText(uint64_t then, uint64_t now) {
    const QLocale locale;
    const uint64_t delta = now >= then ? now - then : then - now;
    const QString sign = now >= then ? QStringLiteral("+") : QString(QChar(0x2212));
    return sign + locale.formattedDataSize(static_cast<qint64>(std::min<uint64_t>(delta, INT64_MAX))) +
           QStringLiteral(" (") + sign + locale.toString(static_cast<qulonglong>(delta)) + QObject::tr(" bytes)");
}

// One decimal: 1 of 8 gives 12.5%. A whole of 0 gives a dash instead of a division.
QString Percent(double part, double whole) {
    return whole > 0 ? QLocale().toString(100.0 * part / whole, 'f', 1) + QStringLiteral("%") : QStringLiteral("-");
}

}  // namespace

SpaceMapView::SpaceMapView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(200, 150);
    // Every paint covers the whole widget, with an image or the base colour, so Qt need not clear
    // it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    settle_.setSingleShot(true);
    // Each resize restarts this timer, so dragging a window edge gives one redraw after the drag
    // stops, not one per size.
    settle_.setInterval(80);
    connect(&settle_, &QTimer::timeout, this, [this] { Redraw(); });
    connect(&worker_, &QFutureWatcher<MapPicture>::finished, this, [this] { Adopt(); });
}

MapState SpaceMapView::State() const { return {generation_, root_, depth_, colouring_, size()}; }

// Tree, layout and facts cache are shared pointers, so a running job keeps its tree alive after
// SetTree replaces it. Now is fixed at SetTree, so the age bands stay the same between redraws of
// one tree.
MapJob SpaceMapView::JobFor(const MapState& state) const {
    MapJob job;
    job.State = state;
    job.Tree = tree_;
    job.Layout = layoutTree_;
    job.PixelRatio = devicePixelRatioF();
    job.Font = font();
    job.Palette = palette();
    job.Now = now_;
    job.Facts = facts_;
    return job;
}

void SpaceMapView::Invalidate() {
    geometry_.reset();
    Redraw();
    update();
}

void SpaceMapView::Redraw() {
    const MapState state = State();
    // One picture at a time: when it comes, the next is asked for if it is stale.
    if ((picture_ && picture_->State == state) || drawing_) return;
    drawing_ = state;
    auto promise = std::make_shared<QPromise<MapPicture>>();
    // The future is given to the watcher before the task starts, so its finished signal cannot be
    // missed. The task holds the promise until it calls finish.
    worker_.setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, job = JobFor(state)] {
        promise->start();
        promise->addResult(MakeMapPicture(job, true));
        promise->finish();
    });
}

void SpaceMapView::Adopt() {
    drawing_.reset();
    QFuture<MapPicture> future = worker_.future();
    if (future.resultCount() > 0) {
        MapPicture result = future.takeResult();
        // A result for a state that changed meanwhile is dropped, as is a missing result; either
        // way the code below asks again, unless the settle timer will.
        if (result.State == State()) {
            picture_ = std::make_shared<const MapPicture>(std::move(result));
            geometry_.reset();
            update();
            emit PictureChanged();
            return;
        }
    }
    if (!settle_.isActive()) Redraw();
}

bool SpaceMapView::PictureIsCurrent() const { return picture_ && picture_->State == State(); }

// Serves the drawn picture when it is current. Otherwise it computes a layout, with no drawing and
// no disk reads, on the calling thread and keeps it until the state changes. The reference lasts
// until picture_ or geometry_ is next replaced.
const MapPicture& SpaceMapView::Geometry() {
    const MapState state = State();
    if (picture_ && picture_->State == state) return *picture_;
    if (!geometry_ || geometry_->State != state) geometry_ = std::make_shared<const MapPicture>(MakeMapPicture(JobFor(state), false));
    return *geometry_;
}

void SpaceMapView::SetTree(std::shared_ptr<const ScanTree> tree) {
    tree_ = std::move(tree);
    ++generation_;
    // A fresh cache is needed because facts are keyed by node index, which means nothing in
    // another tree.
    facts_ = std::make_shared<MapFactsCache>();
    auto layout = std::make_shared<TreemapTree>();
    if (tree_) {
        layout->Size.reserve(tree_->Nodes.size());
        for (const ScanTreeNode& node : tree_->Nodes) layout->Size.push_back(node.Size);
        layout->ChildStart = tree_->ChildStart;
        layout->ChildList = tree_->ChildList;
    }
    layoutTree_ = std::move(layout);
    // current_ equal to root_ means nothing is chosen: paintEvent draws no highlight, and the
    // arrow keys start from the root's first child.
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
    // The directory just left becomes current, so the keys carry on from it; CurrentChanged is
    // emitted twice, first for the parent and then for it.
    ZoomTo(tree_->Nodes[root_].Parent);
    SetCurrent(from);
}

void SpaceMapView::SetCurrent(uint32_t node) {
    if (!tree_ || node >= tree_->Nodes.size() || node == current_) return;
    current_ = node;
    // Only a repaint is needed, because the highlight is drawn over the picture, which does not
    // depend on the current node.
    update();
    emit CurrentChanged(current_);
}

std::string SpaceMapView::PathOf(uint32_t node) const { return tree_ ? MapPathOf(*tree_, node) : std::string(); }

QVector<LegendEntry> SpaceMapView::Legend() {
    // The owners named are those of the picture shown; PictureChanged tells of new ones.
    const bool compared = tree_ && tree_->Earlier.has_value();
    // The shown picture's palette is used even at another size, root or depth, since a layout-only
    // palette holds no ranked owners.
    if (picture_ && picture_->State.Generation == generation_ && picture_->State.Colouring == colouring_)
        return picture_->Colours->Legend(compared);
    return Geometry().Colours->Legend(compared);
}

void SpaceMapView::resizeEvent(QResizeEvent*) {
    // Laid out and drawn again once the size holds still.
    settle_.start();
}

void SpaceMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!PictureIsCurrent()) {
        // Being redrawn: the last picture, stretched, keeps the window responsive.
        if (picture_ && !picture_->Image.isNull())
            painter.drawImage(rect(), picture_->Image);
        else
            painter.fillRect(rect(), palette().color(QPalette::Base));
        // Redraw returns at once while a job is running, so asking on every paint costs little;
        // while the size settles, the timer asks instead.
        if (!settle_.isActive()) Redraw();
        return;
    }
    painter.drawImage(0, 0, picture_->Image);
    const std::vector<TreemapNodeRect>& rects = picture_->Rects;
    if (current_ != root_ && current_ < rects.size() && rects[current_].Laid) {
        const MapRect& c = rects[current_].Outer;
        painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
        painter.setBrush(Qt::NoBrush);
        // The 3-pixel pen is inset by 1.5 so the whole stroke lies inside the current rectangle.
        painter.drawRect(QRectF(c.X + 1.5, c.Y + 1.5, c.W - 3, c.H - 3));
    }
}

const QImage& SpaceMapView::DrawNow() {
    // Draws on the calling thread, disk reads included, and makes the result the picture at once.
    picture_ = std::make_shared<const MapPicture>(MakeMapPicture(JobFor(State()), true));
    geometry_.reset();
    return picture_->Image;
}

bool SpaceMapView::HitTest(const QPointF& at, uint32_t* node, bool* own) {
    const std::vector<TreemapNodeRect>& rects = Geometry().Rects;
    // Uses Geometry, so hits work while the drawn picture is stale; nothing is hit when the root
    // is not laid out.
    if (!tree_ || rects.empty() || !rects[root_].Laid) return false;
    uint32_t n = root_;
    // Descends into the laid child under the point. It stops at a closed directory, or at an
    // opened one where no child is hit; there, own tells whether the point lies in the own-files
    // area.
    for (;;) {
        const TreemapNodeRect& r = rects[n];
        if (!r.Opened) break;
        bool descended = false;
        for (uint32_t k = tree_->ChildStart[n]; k < tree_->ChildStart[n + 1]; ++k) {
            const uint32_t child = tree_->ChildList[k];
            if (rects[child].Laid && rects[child].Outer.Contains(at.x(), at.y())) {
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
    const std::vector<TreemapNodeRect>& rects = Geometry().Rects;
    if (node >= rects.size() || !rects[node].Laid) return {};
    const MapRect& r = rects[node].Outer;
    return QRectF(r.X, r.Y, r.W, r.H);
}

// Expects tree_ to be non-null and n in range, as after a successful HitTest. Own-files and
// unknown nodes return early, without size, change or share lines.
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
        // The percentage is of the earlier size: 200 bytes then and 250 now give plus 50 bytes and
        // +25.0%.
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
            // Passing the node's rectangle hides the tip once the mouse leaves it, so the next
            // directory gets a fresh one.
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
        // Clicking the root, or a directory without subdirectories, only selects it.
        SetCurrent(node);
    }
}

void SpaceMapView::contextMenuEvent(QContextMenuEvent* event) {
    uint32_t node = current_;
    bool own = false;
    // From the keyboard, the menu is for the current node; from the mouse, it is for the node
    // under the pointer, and a miss shows no menu.
    if (event->reason() == QContextMenuEvent::Mouse && !HitTest(event->pos(), &node, &own)) return;
    SetCurrent(node);
    emit ContextMenuAsked(node, event->globalPos());
}

void SpaceMapView::MoveCurrent(int dx, int dy) {
    const std::vector<TreemapNodeRect>& rects = Geometry().Rects;
    if (!tree_ || rects.empty()) return;
    if (current_ == root_) {
        // Nothing chosen yet: the largest directory shown.
        if (tree_->ChildStart[root_ + 1] > tree_->ChildStart[root_] && rects[tree_->ChildList[tree_->ChildStart[root_]]].Laid)
            SetCurrent(tree_->ChildList[tree_->ChildStart[root_]]);
        return;
    }
    const uint32_t parent = tree_->Nodes[current_].Parent;
    const QRectF from = RectOf(current_);
    const QPointF centre = from.center();
    uint32_t best = current_;
    double bestScore = 0;
    // Only siblings, the children of the current node's parent, are candidates; unlaid ones have
    // an empty rectangle and are skipped.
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
        // Distance across the direction counts double. Moving right, a sibling 100 right and 10
        // down scores 120 and beats one 60 right and 40 down, which scores 140. With no candidate,
        // best stays current_ and nothing changes.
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
        // Zooms only into a directory with subdirectories, as a click does.
        if (current_ != root_ && tree_ && tree_->ChildStart[current_ + 1] > tree_->ChildStart[current_]) ZoomTo(current_);
        break;
    case Qt::Key_Backspace: ZoomOut(); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

}  // namespace quillory::ui
