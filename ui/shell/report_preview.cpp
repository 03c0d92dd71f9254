/*
 * A print preview dialog for a report window, built on a ReportPrinter that it owns. StartLayout
 * reads the printer and arms a zero-interval timer; each timeout runs LayOutSlice, which wraps
 * paragraphs for about kSliceMs and then refreshes the progress bar, the page box and the page
 * count. PaintPage draws only page_, scaled by Scale() from the zoom mode and the viewport size.
 * SetOrientation and the first StartLayout reset the job, so pages grow from one while slices run;
 * Esc stops the slices and leaves the pages laid out so far.
 */
#include "ui/shell/report_preview.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>

#include "ui/common/pictures.h"
#include "ui/shell/report_view.h"

namespace quillory::ui {

namespace {

// Each slice of layout gives the event loop back after this long: the loop may run
// two or three slices before it comes to the window's other timers and input.
constexpr int kSliceMs = 10;
// Room around the paper in the scroll area.
constexpr int kPaperMargin = 12;

// The sheet of paper in the scroll area; its owner draws the page on it.
class PaperWidget : public QWidget {
public:
    // The paint callback fills the whole widget, so Qt need not erase the background before each
    // paint.
    explicit PaperWidget(std::function<void(QPainter&)> paint) : paint_(std::move(paint)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paint_(painter);
    }

private:
    std::function<void(QPainter&)> paint_;
};

}  // namespace

ReportPreview::ReportPreview(const CQuilloryView& view, QPrinter& printer, QWidget* parent)
    // Maximised, the pages are the largest: the one dialog with that button.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      view_(view),
      printer_(printer),
      job_(view) {
    setObjectName(QStringLiteral("ReportPrintPreview"));
    setWindowTitle(tr("Print Preview - %1").arg(view.Title()));

    auto* tools = new QToolBar;
    auto* orientation = new QActionGroup(this);
    portraitAct_ = tools->addAction(tr("Por&trait"), this, [this] { SetOrientation(QPageLayout::Portrait); });
    landscapeAct_ = tools->addAction(tr("&Landscape"), this, [this] { SetOrientation(QPageLayout::Landscape); });
    for (QAction* action : {portraitAct_, landscapeAct_}) {
        action->setCheckable(true);
        orientation->addAction(action);
    }
    (printer_.pageLayout().orientation() == QPageLayout::Landscape ? landscapeAct_ : portraitAct_)->setChecked(true);
    tools->addSeparator();
    QAction* fitWidth = tools->addAction(tr("Fit &Width"), this, [this] {
        zoom_ = Zoom::FitWidth;
        ApplyZoom();
    });
    QAction* wholePage = tools->addAction(tr("W&hole Page"), this, [this] {
        zoom_ = Zoom::WholePage;
        ApplyZoom();
    });
    QAction* zoomIn = tools->addAction(tr("Zoom &In"), this, [this] {
        // Zooming starts from the scale now shown, whatever the mode: a fit-width scale of 0.16
        // becomes a custom 0.2. Scale() keeps the result between 0.01 and 2.0.
        customScale_ = Scale() * 1.25;
        zoom_ = Zoom::Custom;
        ApplyZoom();
    });
    QAction* zoomOut = tools->addAction(tr("Zoom &Out"), this, [this] {
        customScale_ = Scale() / 1.25;
        zoom_ = Zoom::Custom;
        ApplyZoom();
    });
    fitWidth->setIcon(CommandIcon("zoom-fit-width"));
    wholePage->setIcon(CommandIcon("zoom-fit-best"));
    zoomIn->setIcon(CommandIcon("zoom-in"));
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    zoomOut->setIcon(CommandIcon("zoom-out"));
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    tools->addSeparator();
    previousAct_ = tools->addAction(CommandIcon("go-previous"), tr("P&revious Page"), this,
                                    [this] { ShowPage(page_ - 1); });
    previousAct_->setShortcut(QKeySequence(Qt::Key_PageUp));
    pageBox_ = new QSpinBox;
    pageBox_->setAccessibleName(tr("Page"));
    // Without this, typing 12 would first jump to page 1; the box reports only on Enter or loss of
    // focus.
    pageBox_->setKeyboardTracking(false);
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) { ShowPage(page); });
    tools->addWidget(pageBox_);
    pageCountLabel_ = new QLabel;
    tools->addWidget(pageCountLabel_);
    nextAct_ = tools->addAction(CommandIcon("go-next"), tr("&Next Page"), this, [this] { ShowPage(page_ + 1); });
    nextAct_->setShortcut(QKeySequence(Qt::Key_PageDown));
    // These two actions are not on the toolbar. They are added to the dialog only so that their
    // shortcuts work.
    auto* first = new QAction(this);
    first->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    connect(first, &QAction::triggered, this, [this] { ShowPage(1); });
    auto* last = new QAction(this);
    last->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    connect(last, &QAction::triggered, this, [this] { ShowPage(PageCount()); });
    addActions({first, last});
    // A toolbar's buttons take no mnemonics of their own: the marked letters are keys here.
    for (QAction* action : {portraitAct_, landscapeAct_, fitWidth, wholePage})
        action->setShortcut(QKeySequence::mnemonic(action->text()));
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    paper_ = new PaperWidget([this](QPainter& painter) { PaintPage(painter); });
    scroll_ = new QScrollArea;
    scroll_->setWidget(paper_);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setFocusPolicy(Qt::StrongFocus);

    statusLabel_ = new QLabel;
    progress_ = new QProgressBar;
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(200);
    auto* print = new QPushButton(PrintIcon(), tr("&Print..."));
    auto* close = new QPushButton(tr("&Close"));
    // exec() then returns kPrintRequested (2), which cannot be mistaken for Accepted (1) or
    // Rejected (0).
    connect(print, &QPushButton::clicked, this, [this] { done(kPrintRequested); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    close->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(statusLabel_);
    bottom->addWidget(progress_);
    bottom->addStretch();
    bottom->addWidget(print);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(scroll_, 1);
    auto* bottomHolder = new QWidget;
    bottomHolder->setLayout(bottom);
    layout->addWidget(bottomHolder);

    // A zero interval fires on each pass of the event loop, so layout runs whenever no other event
    // is waiting.
    slices_.setInterval(0);
    connect(&slices_, &QTimer::timeout, this, &ReportPreview::LayOutSlice);
    resize(800, 600);
    // This call needs the status label, the progress bar and the page box, so it comes after they
    // are built.
    StartLayout();
    scroll_->setFocus();
}

void ReportPreview::StartLayout() {
    stopped_ = false;
    // StartPrinting clears the wrapped lines and paginates zero lines, so PageCount() is 1 until
    // the first slice.
    job_.StartPrinting(printer_);
    slices_.start();
    statusLabel_->setText(tr("Laying out pages... (Esc stops)"));
    progress_->setValue(0);
    progress_->show();
    ApplyZoom();
    UpdateControls();
}

void ReportPreview::LayOutSlice() {
    const bool done = job_.WrapSome(kSliceMs);
    // The floor of 1 avoids dividing by zero on an empty document; the 64-bit product keeps
    // ParagraphsDone()*100 from overflowing. For example, 4000 of 10000 paragraphs gives 40.
    const int count = std::max(job_.ParagraphCount(), 1);
    progress_->setValue(static_cast<int>(int64_t{job_.ParagraphsDone()} * 100 / count));
    if (done) {
        slices_.stop();
        statusLabel_->clear();
        progress_->hide();
    }
    UpdateControls();
    // The page shown may have been the last one and still filling.
    if (page_ >= PageCount() - 1) paper_->update();
    if (done) emit LayoutFinished();
}

void ReportPreview::UpdateControls() {
    const int count = PageCount();
    // Blocks the box's signals so that setRange and setValue do not call back into ShowPage.
    const QSignalBlocker quiet(pageBox_);
    pageBox_->setRange(1, count);
    pageBox_->setValue(page_);
    pageCountLabel_->setText(LayingOut() ? tr(" of %1 so far ").arg(count) : tr(" of %1 ").arg(count));
    previousAct_->setEnabled(page_ > 1);
    nextAct_->setEnabled(page_ < count);
}

void ReportPreview::ShowPage(int page) {
    // Paginate never gives fewer than one page, so the clamp's bounds are always in order.
    page = std::clamp(page, 1, PageCount());
    if (page != page_) {
        page_ = page;
        scroll_->verticalScrollBar()->setValue(0);
        paper_->update();
    }
    UpdateControls();
}

void ReportPreview::SetOrientation(QPageLayout::Orientation orientation) {
    (orientation == QPageLayout::Landscape ? landscapeAct_ : portraitAct_)->setChecked(true);
    // A layout is kept only when the orientation is unchanged, was not stopped with Esc and holds
    // lines. Otherwise it starts again, so choosing the same orientation resumes a stopped layout.
    if (printer_.pageLayout().orientation() == orientation && !stopped_ && job_.Values().LineCount > 0) return;
    // Slices must not run while StartPrinting resets the job beneath them.
    slices_.stop();
    printer_.setPageOrientation(orientation);
    // Page numbers from the old orientation do not match the new pages.
    page_ = 1;
    StartLayout();
    paper_->update();
}

// Esc and the Close button both come here, so a running layout is stopped rather than the dialog
// closed.
void ReportPreview::reject() {
    if (LayingOut()) {
        slices_.stop();
        stopped_ = true;
        progress_->hide();
        statusLabel_->setText(tr("Stopped: the first %1 pages are laid out.").arg(PageCount()));
        UpdateControls();
        return;
    }
    QDialog::reject();
}

void ReportPreview::closeEvent(QCloseEvent* event) {
    // No slice may run on a dialog that has closed.
    slices_.stop();
    QDialog::closeEvent(event);
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Fit Width and Whole Page depend on the viewport size, so a resize changes the scale.
    ApplyZoom();
}

// Screen pixels per printer pixel.
double ReportPreview::Scale() const {
    const PrinterDevice& device = job_.Device();
    // Before the printer has been read, or for zero-sized paper, a fixed scale avoids dividing by
    // zero.
    if (device.PhysicalWidth <= 0 || device.PhysicalHeight <= 0) return 0.1;
    // A page taller than the view brings a vertical scroll bar, which takes its width.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    // For an 800-pixel viewport with a 16-pixel scroll bar, the room is 800 - 24 - 16 = 760 pixels
    // wide.
    const QSize room = scroll_->maximumViewportSize() - QSize(2 * kPaperMargin + scrollBar, 2 * kPaperMargin);
    // The 50-pixel floor keeps a tiny window from giving a scale of zero or less.
    const double fitWidth = double(std::max(room.width(), 50)) / device.PhysicalWidth;
    switch (zoom_) {
    case Zoom::FitWidth:
        return fitWidth;
    case Zoom::WholePage:
        // Whole Page takes the smaller of the width and height ratios, so the entire sheet fits.
        return std::min(fitWidth, double(std::max(room.height(), 50)) / device.PhysicalHeight);
    case Zoom::Custom:
        break;
    }
    return std::clamp(customScale_, 0.01, 2.0);
}

void ReportPreview::ApplyZoom() {
    const PrinterDevice& device = job_.Device();
    const double scale = Scale();
    // The widget is the sheet plus its margin on each side, which gives the scroll area its
    // extent.
    paper_->setFixedSize(int(device.PhysicalWidth * scale) + 2 * kPaperMargin,
                         int(device.PhysicalHeight * scale) + 2 * kPaperMargin);
    paper_->update();
}

void ReportPreview::PaintPage(QPainter& painter) const {
    // The widget is opaque, so the area around the sheet must be filled here.
    painter.fillRect(paper_->rect(), palette().color(QPalette::Dark));
    const PrinterDevice& device = job_.Device();
    const double scale = Scale();
    // Paper is white and print is black whatever the window's colours: it shows
    // what comes out of the printer.
    const QRectF sheet(kPaperMargin, kPaperMargin, device.PhysicalWidth * scale, device.PhysicalHeight * scale);
    painter.fillRect(sheet, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(sheet);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(sheet);
    // Order matters: the origin moves to the sheet's screen corner, then everything is scaled, so
    // the offset below is in printer pixels.
    painter.translate(sheet.topLeft());
    painter.scale(scale, scale);
    // The painter's origin is the printable area's corner, as on the printer.
    painter.translate(device.OffsetX, device.OffsetY);
    painter.setPen(Qt::black);
    // The font is sized in printer pixels so that the scaled painter draws it at its printed size;
    // a point size would be resolved at the screen's resolution.
    const QFont font = job_.PixelFont();
    job_.PrintPage(painter, page_, &font);
    painter.restore();
}

}  // namespace quillory::ui
