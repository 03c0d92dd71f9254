// Where report windows go: a new window shows the whole width of the page (or the
// whole area when that is narrower), and Cascade keeps windows that wide.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include "ui/shell/main_frame.h"
#include "ui/shell/report_view.h"

namespace quillory::ui {

namespace {

// The window's frame and title bar around its report.
QSize FrameExtra(QMdiSubWindow* sub) {
    const QMargins margins = sub->contentsMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

// The full-page size of sub at top-left corner at, cut to the area.
QRect PageRect(QMdiSubWindow* sub, QPoint at, QSize area) {
    const QSize wanted = sub->widget()->sizeHint() + FrameExtra(sub);
    const int width = std::min(wanted.width(), area.width() - at.x());
    return {at, QSize(width, area.height() - at.y())};
}

}  // namespace

// Opened beside the active window, one title bar lower and to the right, while the
// page still fits there; otherwise at the top-left corner.
void CMainFrame::ShowAtPageSize(QMdiSubWindow* sub, QMdiSubWindow* previous) {
    sub->show();
    // Before the frame is up its area has no size of its own yet (a file named on
    // the command line opens then): place the window once the area has its size.
    if (!isVisible()) {
        unplacedWindows_.append(sub);
        return;
    }
    const QSize area = mdiArea_->viewport()->size();
    const QSize wanted = sub->widget()->sizeHint() + FrameExtra(sub);
    QPoint at(0, 0);
    if (previous && previous != sub && !previous->isMinimized()) {
        const int step = sub->contentsMargins().top();
        const QPoint next = previous->pos() + QPoint(step, step);
        const bool fits = next.x() + std::min(wanted.width(), area.width()) <= area.width() &&
                          next.y() + step * 4 <= area.height();
        if (fits) at = next;
    }
    sub->setGeometry(PageRect(sub, at, area));
}

// The window manager may size a frame that is being maximised more than once: the
// waiting windows follow its area for the first second the frame is up.
void CMainFrame::PlaceUnplacedWindows() {
    for (QMdiSubWindow* sub : unplacedWindows_) {
        if (sub && !sub->isMaximized()) sub->setGeometry(PageRect(sub, QPoint(0, 0), mdiArea_->viewport()->size()));
    }
    if (!placingSettles_) {
        placingSettles_ = true;
        QTimer::singleShot(1000, this, [this] {
            unplacedWindows_.clear();
            placingSettles_ = false;
        });
    }
}

void CMainFrame::CascadeWindows() {
    mdiArea_->cascadeSubWindows();
    const QSize area = mdiArea_->viewport()->size();
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        if (sub->isMinimized() || sub->isMaximized() || !sub->widget()) continue;
        sub->setGeometry(PageRect(sub, sub->pos(), area));
    }
}

}  // namespace quillory::ui
