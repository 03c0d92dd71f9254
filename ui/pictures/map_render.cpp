/*
 * Turns a scan tree into a space-map picture on whatever thread calls it. MakeMapPicture lays the
 * tree out, orders the laid nodes parents first and, for a whole picture in the owner colouring,
 * ranks owners by the bytes they hold. Draw then paints fills, hatching, borders, own-file marks
 * and labels into an image. JobFacts stands between the drawing and the shared MapFactsCache: it
 * copies the cache once, reads missing directories with ReadFacts, and writes back what it read
 * when it is destroyed.
 */
#include "ui/pictures/map_render.h"

#include <sys/stat.h>

#include <QFontMetrics>
#include <QLocale>
#include <QObject>
#include <QPainter>
#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/owners.h"

namespace quillory::ui {

namespace {

// Read from the disk as it is now (the history keeps no owner or time per
// directory); lstat follows no link a user could have put in the way.
DirectoryFacts ReadFacts(const std::string& path) {
    // A path that cannot be stat'ed, or is not a directory, yields Found false, an empty owner and
    // a modification time of 0.
    DirectoryFacts facts;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        // Workers take turns: the lookup keeps a cache of its own.
        static std::mutex lock;
        static OwnerLookup owners(false);
        facts.Found = true;
        {
            const std::lock_guard<std::mutex> hold(lock);
            facts.Owner = QString::fromStdString(owners.UserName(st.st_uid));
        }
        facts.Modified = st.st_mtim.tv_sec;
    }
    return facts;
}

// A job's own copy of what is known, and what it read: the cache is locked only to
// copy it at the start and to add to it at the end.
class JobFacts {
public:
    // A null cache is allowed: the job then starts knowing nothing and keeps what it reads to
    // itself.
    explicit JobFacts(const MapJob& job) : tree_(*job.Tree), cache_(job.Facts) {
        if (!cache_) return;
        const std::lock_guard<std::mutex> hold(cache_->Lock);
        known_ = cache_->Facts;
    }
    ~JobFacts() {
        if (!cache_ || added_.isEmpty()) return;
        const std::lock_guard<std::mutex> hold(cache_->Lock);
        cache_->Facts.insert(added_);
    }
    // Every answer is kept, a directory not found included, so each node is lstat'ed at most once
    // per job. The returned reference points into known_ and holds only until the next call, since
    // an insert may rehash it.
    const DirectoryFacts& Of(uint32_t node) {
        auto found = known_.find(node);
        if (found != known_.end()) return *found;
        const DirectoryFacts facts = ReadFacts(MapPathOf(tree_, node));
        added_.insert(node, facts);
        return *known_.insert(node, facts);
    }

private:
    const ScanTree& tree_;
    std::shared_ptr<MapFactsCache> cache_;
    QHash<uint32_t, DirectoryFacts> known_, added_;
};

// Paints in logical pixels: the image is PixelRatio times the state size, and the device pixel
// ratio set on it scales the painter back. Expects facts to be non-null whenever the tree is, as
// MakeMapPicture ensures.
void Draw(const MapJob& job, MapPicture& picture, JobFacts* facts) {
    const ScanTree* tree = job.Tree.get();
    const QSize size = job.State.Size;
    picture.Image = QImage(size * job.PixelRatio, QImage::Format_ARGB32_Premultiplied);
    picture.Image.setDevicePixelRatio(job.PixelRatio);
    QPainter painter(&picture.Image);
    painter.setFont(job.Font);
    const QRect whole(QPoint(0, 0), size);
    painter.fillRect(whole, job.Palette.color(QPalette::Base));
    if (!tree || picture.Rects.empty()) {
        painter.setPen(job.Palette.color(QPalette::Text));
        painter.drawText(whole, Qt::AlignCenter | Qt::TextWordWrap, QObject::tr("No recorded scan to show."));
        return;
    }
    const QFontMetrics metrics(job.Font);
    const MapPalette& colours = *picture.Colours;
    const QColor border = colours.Border();
    const QColor hatch = job.Palette.color(QPalette::Text);
    const uint32_t root = job.State.Root;
    // Parents come first, so each child's fill covers its parent's, and the parent shows only in
    // its border, header and own-files area.
    for (uint32_t n : picture.PaintOrder) {
        const TreemapNodeRect& r = picture.Rects[n];
        // Below a pixel a rectangle shows nothing of its own; its parent's fill stands for it.
        if (r.Outer.W < 1 || r.Outer.H < 1) continue;
        const QRectF outer(r.Outer.X, r.Outer.Y, r.Outer.W, r.Outer.H);
        bool hatched = false;
        QColor fill;
        switch (job.State.Colouring) {
        case MapColouring::Growth: fill = colours.ForGrowth(tree->Nodes[n], tree->Earlier.has_value(), &hatched); break;
        case MapColouring::Owner: fill = colours.ForOwner(facts->Of(n), &hatched); break;
        case MapColouring::Age: fill = colours.ForAge(facts->Of(n), job.Now, &hatched); break;
        }
        painter.fillRect(outer, fill);
        if (hatched) painter.fillRect(outer, QBrush(hatch, Qt::BDiagPattern));
        // The half-pixel inset keeps the 1-pixel pen inside the rectangle.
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
        // Three pixels of padding on each side: with an average character 7 pixels wide, a
        // rectangle needs at least 27 pixels of width, and a line's height plus 2, to get any
        // label.
        if (available < metrics.averageCharWidth() * 3 || outer.height() < metrics.height() + 2) continue;
        // The scan's base path is shown only for node 0 when it is the root; any other node shows
        // its own name, and an empty name shows as a slash.
        const QString name = n == root && n == 0 ? DisplayBytes(tree->Scan.Base) : DisplayBytes(tree->Nodes[n].Name);
        const QString label = metrics.elidedText(name.isEmpty() ? QStringLiteral("/") : name, Qt::ElideMiddle,
                                                 static_cast<int>(available));
        painter.setPen(colours.TextOn(fill));
        // The strip test below equals the HeaderMinHeight set in MakeMapPicture, so a name is
        // drawn exactly where the layout left a strip: with a 14-pixel line, from 48 pixels tall.
        if (r.Opened) {
            // Children fill a directory that had no room for a name strip.
            if (outer.height() < 3 * (metrics.height() + 2)) continue;
            painter.drawText(QRectF(outer.x() + 3, outer.y() + 2, available, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             label);
        } else if (label.size() > 1) {
            QString text = label;
            // A second line with the size needs two lines' height plus 4. The size is clamped
            // because formattedDataSize takes a signed 64-bit count.
            if (outer.height() >= 2 * metrics.height() + 4)
                text += QLatin1Char('\n') + QLocale().formattedDataSize(static_cast<qint64>(std::min<uint64_t>(tree->Nodes[n].Size, INT64_MAX)));
            painter.drawText(outer.adjusted(3, 2, -3, -2), Qt::AlignCenter, text);
        }
    }
}

}  // namespace

// Joins the base and the node's relative path with exactly one slash: base /srv and a/b give
// /srv/a/b, and base / and a give /a. A node with an empty path gives the base unchanged.
std::string MapPathOf(const ScanTree& tree, uint32_t node) {
    std::string path = tree.Scan.Base;
    const std::string& below = tree.Nodes[node].Path;
    if (!below.empty()) {
        if (path.empty() || path.back() != '/') path += '/';
        path += below;
    }
    return path;
}

MapPicture MakeMapPicture(MapJob job, bool whole) {
    MapPicture picture;
    picture.State = job.State;
    // A palette is made even with no tree, so Colours is set in every returned picture.
    picture.Colours = std::make_shared<MapPalette>(job.Palette, job.State.Colouring);
    const ScanTree* tree = job.Tree.get();
    if (tree && !tree->Nodes.empty() && job.Layout) {
        const QFontMetrics metrics(job.Font);
        TreemapOptions options;
        options.MaxDepth = job.State.Depth;
        options.Border = 2;
        options.Header = metrics.height() + 2;
        options.HeaderMinHeight = 3 * options.Header;
        options.MinSide = 6;
        picture.Rects = LayOutTree(*job.Layout, job.State.Root,
                                   MapRect{0, 0, static_cast<double>(job.State.Size.width()),
                                           static_cast<double>(job.State.Size.height())},
                                   options);
        for (uint32_t n = 0; n < picture.Rects.size(); ++n)
            if (picture.Rects[n].Laid) picture.PaintOrder.push_back(n);
        // A stable sort keeps index order within one depth, so siblings paint in a fixed order.
        std::stable_sort(picture.PaintOrder.begin(), picture.PaintOrder.end(),
                         [&](uint32_t a, uint32_t b) { return picture.Rects[a].Depth < picture.Rects[b].Depth; });
        // Owners are ranked only for a whole picture; a geometry-only one reads nothing from the
        // disk, so its palette names no owners.
        if (whole && job.State.Colouring == MapColouring::Owner) {
            QHash<QString, uint64_t> byOwner;
            JobFacts known(job);
            for (uint32_t n : picture.PaintOrder) {
                const DirectoryFacts& facts = known.Of(n);
                // An opened directory counts only its own files, since its laid subdirectories are
                // counted themselves; a closed one counts its whole size. No byte is counted
                // twice, and directories not found add nothing.
                if (facts.Found) byOwner[facts.Owner] += picture.Rects[n].Opened ? tree->Nodes[n].OwnSize : tree->Nodes[n].Size;
            }
            QVector<QPair<QString, uint64_t>> ranked;
            for (auto it = byOwner.begin(); it != byOwner.end(); ++it) ranked.append({it.key(), it.value()});
            // Largest first, ties broken by name, so the same sizes always give the same owner
            // colours.
            std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
                return a.second != b.second ? a.second > b.second : a.first < b.first;
            });
            picture.Colours->SetOwners(ranked);
        }
    }
    if (whole) {
        // The owner-ranking JobFacts merged its readings into the cache at the end of its block,
        // so this one starts from them and reads nothing twice.
        std::optional<JobFacts> facts;
        if (tree) facts.emplace(job);
        Draw(job, picture, facts ? &*facts : nullptr);
    }
    return picture;
}

}  // namespace quillory::ui
