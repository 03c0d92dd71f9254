/*
 * Lets the user pick a base and one of its recorded scans, loads that scan's tree into the
 * SpaceMapView, and keeps the breadcrumb, legend and status line in step with it. A change of base
 * runs LoadScans, which refills the scan box and calls ShowScan, which loads the tree and hands it
 * to the view. The view's RootChanged and PictureChanged signals then redraw the breadcrumb and
 * legend. bases_ is indexed by baseBox_'s current index throughout, so the box must list bases_ in
 * the same order.
 */
#include "ui/pictures/space_map_window.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/pictures/legend_view.h"
#include "ui/pictures/picture_controls.h"
#include "ui/pictures/space_map_view.h"

namespace quillory::ui {

namespace {

// A local path as a file: URL that keeps its bytes, valid UTF-8 or not.
QUrl FileUrl(const std::string& path) {
    return QUrl::fromEncoded(QByteArrayLiteral("file://") +
                             QByteArray::fromStdString(path).toPercentEncoding(QByteArrayLiteral("/")));
}

QString ScanLabel(const ScanSummary& scan) {
    // formattedDataSize takes a qint64, so sizes above INT64_MAX are clamped rather than cast into
    // negative numbers.
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(scan.Time), QLocale::ShortFormat) + QStringLiteral("  (") +
           QLocale().formattedDataSize(static_cast<qint64>(std::min<uint64_t>(scan.Size, INT64_MAX))) + QStringLiteral(")");
}

}  // namespace

SpaceMapWindow::SpaceMapWindow(HistoryPlace history, const std::string& base, PictureCommands commands,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), history_(std::move(history)), commands_(std::move(commands)) {
    setObjectName(QStringLiteral("SpaceMapWindow"));
    setWindowTitle(tr("Space Map"));
    setAttribute(Qt::WA_DeleteOnClose);

    baseBox_ = new QComboBox(this);
    baseBox_->setMinimumContentsLength(24);
    scanBox_ = new QComboBox(this);
    colourBox_ = new QComboBox(this);
    // Each item carries its MapColouring as int data, which the colourBox_ handler reads back. The
    // first item, Growth, matches the view's starting colouring.
    colourBox_->addItem(tr("Growth since the compared scan"), static_cast<int>(MapColouring::Growth));
    colourBox_->addItem(tr("Owner"), static_cast<int>(MapColouring::Owner));
    colourBox_->addItem(tr("Age (directory last changed)"), static_cast<int>(MapColouring::Age));
    depthBox_ = new QSpinBox(this);
    depthBox_->setRange(1, 12);
    // Set before the valueChanged connection below, so it raises no SetDepth; 3 is also the view's
    // own starting depth.
    depthBox_->setValue(3);
    auto* rescan = new QPushButton(tr("&Rescan"), this);
    rescan->setToolTip(tr("Record a new scan of this base (a Directory Size report)"));

    auto label = [this](const QString& text, QWidget* buddy) { return BuddyLabel(text, buddy, this); };
    auto* controls = new QHBoxLayout;
    controls->addWidget(label(tr("&Base:"), baseBox_));
    controls->addWidget(baseBox_, 2);
    controls->addWidget(label(tr("S&can:"), scanBox_));
    controls->addWidget(scanBox_, 1);
    controls->addWidget(label(tr("C&olour by:"), colourBox_));
    controls->addWidget(colourBox_);
    controls->addWidget(label(tr("&Depth:"), depthBox_));
    controls->addWidget(depthBox_);
    controls->addWidget(rescan);

    breadcrumb_ = new QLabel(this);
    breadcrumb_->setTextFormat(Qt::RichText);
    breadcrumb_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    breadcrumb_->setToolTip(tr("Where the map is zoomed to: click a part to go there; Backspace goes up"));
    map_ = new SpaceMapView(this);
    legend_ = new LegendView(this);
    status_ = new QLabel(this);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* middle = new QHBoxLayout;
    middle->addWidget(map_, 1);
    middle->addWidget(legend_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(breadcrumb_);
    layout->addLayout(middle, 1);
    layout->addWidget(status_);

    // Connected before LoadBases runs, so the boxes being filled already drive LoadScans and
    // ShowScan.
    connect(baseBox_, &QComboBox::currentIndexChanged, this, [this] { LoadScans(); });
    connect(scanBox_, &QComboBox::currentIndexChanged, this, [this] { ShowScan(); });
    connect(colourBox_, &QComboBox::currentIndexChanged, this, [this] {
        map_->SetColouring(static_cast<MapColouring>(colourBox_->currentData().toInt()));
        UpdateLegend();
    });
    connect(depthBox_, &QSpinBox::valueChanged, this, [this](int depth) {
        map_->SetDepth(depth);
        UpdateLegend();
    });
    connect(rescan, &QPushButton::clicked, this, [this] {
        const int i = baseBox_->currentIndex();
        // OpenReport may be empty (a window can be built with no commands), and an empty base box
        // has index -1.
        if (i >= 0 && commands_.OpenReport) commands_.OpenReport(ReportKind::DirectorySize, bases_[i]);
    });
    // A new picture may name other owners.
    connect(map_, &SpaceMapView::PictureChanged, this, [this] { UpdateLegend(); });
    // Each breadcrumb link's href is a node number, written by UpdateBreadcrumb.
    connect(breadcrumb_, &QLabel::linkActivated, this, [this](const QString& link) { map_->ZoomTo(link.toUInt()); });
    connect(map_, &SpaceMapView::RootChanged, this, [this] {
        UpdateBreadcrumb();
        UpdateLegend();
    });
    connect(map_, &SpaceMapView::ContextMenuAsked, this, &SpaceMapWindow::ShowContextMenu);

    LoadBases(base);
    resize(1100, 720);
    map_->setFocus();
}

QString SpaceMapWindow::BaseShown() const { return baseBox_->currentText(); }

// The shown base is passed as preferred so it stays selected after the lists are read again.
void SpaceMapWindow::Reload() {
    const int i = baseBox_->currentIndex();
    LoadBases(i >= 0 ? bases_[i] : std::string());
}

void SpaceMapWindow::LoadBases(const std::string& preferred) {
    const std::string error = ListRecordedBases(history_, bases_);
    // A base asked for by name is shown even before its first scan (Rescan records it).
    if (!preferred.empty() && std::find(bases_.begin(), bases_.end(), preferred) == bases_.end())
        bases_.insert(bases_.begin(), preferred);
    FillBaseBox(baseBox_, bases_, preferred);
    // A listing error is reported only when there is no base at all to show.
    if (!error.empty() && bases_.empty()) status_->setText(tr("No history of scans yet: %1").arg(QString::fromStdString(error)));
    LoadScans();
}

void SpaceMapWindow::LoadScans() {
    scans_.clear();
    const int i = baseBox_->currentIndex();
    std::string error;
    if (i >= 0) error = ListBaseScans(history_, bases_[i], scans_);
    // Blocks currentIndexChanged while the box is cleared and refilled, so ShowScan runs once,
    // below, rather than for every step.
    const QSignalBlocker block(scanBox_);
    scanBox_->clear();
    // Added in reverse, so the last entry of scans_ becomes item 0, the one chosen. Each item
    // keeps its scan Id as data for ShowScan.
    for (auto it = scans_.rbegin(); it != scans_.rend(); ++it) scanBox_->addItem(ScanLabel(*it), static_cast<qlonglong>(it->Id));
    scanBox_->setCurrentIndex(scanBox_->count() > 0 ? 0 : -1);
    ShowScan();
    // Set after ShowScan, which leaves the status alone when there is no scan.
    if (i >= 0 && scans_.empty())
        status_->setText(error.empty() ? tr("No scan of %1 is recorded yet: Rescan records one.").arg(baseBox_->currentText())
                                       : QString::fromStdString(error));
}

void SpaceMapWindow::ShowScan() {
    const int b = baseBox_->currentIndex();
    // With no base or no scan, the view is emptied and the legend redrawn without owners.
    if (b < 0 || scanBox_->currentIndex() < 0) {
        tree_.reset();
        map_->SetTree(nullptr);
        UpdateLegend();
        return;
    }
    // Loaded into a fresh tree, so a failed load never replaces the tree the view holds with a
    // partial one; on failure the view is emptied instead.
    auto tree = std::make_shared<ScanTree>();
    const std::string error = LoadScanTree(history_, bases_[b], scanBox_->currentData().toLongLong(), *tree);
    if (!error.empty()) {
        status_->setText(QString::fromStdString(error));
        tree_.reset();
        map_->SetTree(nullptr);
        return;
    }
    tree_ = tree;
    map_->SetTree(tree_);
    setWindowTitle(tr("Space Map - %1").arg(DisplayBytes(tree->Scan.Base)));
    const QLocale locale;
    // Nodes[0] is the scan's top directory, so its Size and Files are the totals for the base, and
    // Nodes.size() counts every directory.
    QString text = tr("Scan of %1 on %2: %3 in %4 files, %5 directories")
                       .arg(locale.toString(QDateTime::fromSecsSinceEpoch(tree->Scan.Time), QLocale::ShortFormat),
                            DisplayBytes(tree->Scan.Host),
                            locale.formattedDataSize(static_cast<qint64>(std::min<uint64_t>(tree->Nodes[0].Size, INT64_MAX))),
                            locale.toString(static_cast<qulonglong>(tree->Nodes[0].Files)),
                            locale.toString(static_cast<qulonglong>(tree->Nodes.size())));
    // Earlier is the scan that growth colouring compares against; without one, the status says so.
    text += tree->Earlier ? tr("; compared with the scan of %1")
                                .arg(locale.toString(QDateTime::fromSecsSinceEpoch(tree->Earlier->Time), QLocale::ShortFormat))
                          : tr("; no earlier scan to compare with");
    status_->setText(text);
}

void SpaceMapWindow::UpdateBreadcrumb() {
    const ScanTree* tree = map_->Tree();
    if (!tree) {
        breadcrumb_->clear();
        return;
    }
    QStringList parts;
    // Walks Parent links from the map's root up to node 0, prepending each name so the base comes
    // first. A root 7 whose parent is 2, whose parent is 0, reads "base › name of 2 › name of 7".
    // The break comes after the prepend, so node 0 is included.
    for (uint32_t n = map_->Root();; n = tree->Nodes[n].Parent) {
        const QString name = n == 0 ? DisplayBytes(tree->Scan.Base) : DisplayBytes(tree->Nodes[n].Name);
        // The current root is plain bold text. Every ancestor is a link whose href is its node
        // number.
        parts.prepend(n == map_->Root() ? QStringLiteral("<b>%1</b>").arg(name.toHtmlEscaped())
                                         : QStringLiteral("<a href=\"%1\">%2</a>").arg(n).arg(name.toHtmlEscaped()));
        if (n == 0) break;
    }
    breadcrumb_->setText(parts.join(QStringLiteral(" &rsaquo; ")));
}

void SpaceMapWindow::UpdateLegend() {
    QVector<LegendEntry> entries = map_->Legend();
    // The view's legend has no entry for the area of a directory's own files, which is drawn in
    // the palette's Base colour, so it is appended here.
    entries.append({palette().color(QPalette::Base), tr("files directly in a directory"), false, true});
    legend_->SetEntries(colourBox_->currentText(), entries);
}

void SpaceMapWindow::ShowContextMenu(uint32_t node, const QPoint& at) {
    // The path is worked out once and captured by value by the actions below.
    const std::string path = map_->PathOf(node);
    QMenu menu(this);
    // Zoom In is offered only for a node other than the root whose ChildStart range, from
    // ChildStart[node] to ChildStart[node + 1], is not empty.
    if (node != map_->Root() && map_->Tree()->ChildStart[node + 1] > map_->Tree()->ChildStart[node])
        menu.addAction(tr("&Zoom In"), this, [this, node] { map_->ZoomTo(node); });
    // Zoom Out is offered only while zoomed below node 0.
    if (map_->Root() != 0) menu.addAction(tr("Zoom &Out"), this, [this] { map_->ZoomOut(); });
    menu.addSeparator();
    menu.addAction(tr("&Large Files Report of This Directory..."), this, [this, path] {
        if (commands_.OpenReport) commands_.OpenReport(ReportKind::LargeFiles, path);
    });
    menu.addAction(tr("&File Listing Report of This Directory..."), this, [this, path] {
        if (commands_.OpenReport) commands_.OpenReport(ReportKind::FileListing, path);
    });
    menu.addSeparator();
    menu.addAction(tr("&Copy Path"), this, [path] {
        // The clipboard takes ownership of the QMimeData. The text is decoded with the local
        // file-name encoding, while the URL keeps the raw bytes.
        auto* data = new QMimeData;
        data->setText(QFile::decodeName(QByteArray::fromStdString(path)));
        data->setUrls({FileUrl(path)});
        QApplication::clipboard()->setMimeData(data);
    });
    menu.addAction(tr("Open in File &Manager"), this, [path] { QDesktopServices::openUrl(FileUrl(path)); });
    // exec blocks until the menu closes, so path and node stay valid for the actions.
    menu.exec(at);
}

}  // namespace quillory::ui
