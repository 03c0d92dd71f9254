/*
 * Draws every picture the program uses in code: the program icon, the splash, the report kinds'
 * glyphs and the fallback command icons. Small helpers such as DrawSheet() and DrawQuill() draw
 * within a given rectangle with the painter's current pen. Each helper sets its own brush and
 * leaves it set. IconOf() runs a drawing at five sizes to make an icon. Ink() and Paper() are read
 * from the application palette at drawing time, so a finished picture keeps the palette of the
 * moment it was made.
 */
#include "ui/common/pictures.h"

#include <QFont>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <functional>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace quillory::ui {

namespace {

// The program's own colours: the program icon and the splash bring their own
// background. Everything drawn on the window's background takes its ink and paper
// from the palette, so that a dark palette shows it as well as a light one.
const QColor kInk(0x1f, 0x3b, 0x5c);
const QColor kAmber(0xd9, 0x9a, 0x2b);
const QColor kPaper(0xfb, 0xf8, 0xf0);
const QColor kRed(0xb8, 0x3b, 0x32);

// Read at each call, so every drawing takes the palette in use at that moment; once painted into a
// pixmap, the colour stays.
QColor Ink() { return QGuiApplication::palette().color(QPalette::WindowText); }
QColor Paper() { return QGuiApplication::palette().color(QPalette::Base); }

// A sheet of paper with a folded corner, in r.
void DrawSheet(QPainter& p, const QRectF& r, const QColor& fill = Paper()) {
    // The corner cut is 28% of the width. In a sheet 100 wide, the top edge stops at 72 and the
    // right edge starts 28 down. The two lines after the fill draw the fold's inner edges.
    const qreal fold = r.width() * 0.28;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    // Leaves fill set as the painter's brush for whatever the caller draws next.
    p.setBrush(fill);
    p.drawPath(sheet);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// The quill: a curved feather with its shaft, from bottom left to top right of r.
void DrawQuill(QPainter& p, const QRectF& r) {
    QPainterPath vane;
    vane.moveTo(r.left(), r.bottom());
    // Two cubic curves, one out along the top and one back lower down, close the vane between the
    // same two corners. The straight shaft is drawn over them.
    vane.cubicTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.5, r.left() + r.width() * 0.5,
                 r.top(), r.right(), r.top());
    vane.cubicTo(r.right() - r.width() * 0.15, r.top() + r.height() * 0.45, r.left() + r.width() * 0.45,
                 r.bottom() - r.height() * 0.2, r.left(), r.bottom());
    p.setBrush(kAmber);
    p.drawPath(vane);
    p.drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.top()));
}

// The pen argument is unnamed: it is there only so the function fits the glyph table's type.
void DrawFileListingGlyph(QPainter& p, const QRectF& r, const QPen&) {
    const qreal w = r.width();
    const qreal h = r.height();
    const QRectF sheet(r.left() + w * 0.18, r.top() + h * 0.05, w * 0.64, h * 0.9);
    DrawSheet(p, sheet);
    // Four rules at 38%, 53%, 68% and 83% of the sheet's height, each inset by 15% of its width on
    // both sides.
    for (int i = 0; i < 4; ++i) {
        const qreal y = sheet.top() + sheet.height() * (0.38 + 0.15 * i);
        p.drawLine(QPointF(sheet.left() + sheet.width() * 0.15, y), QPointF(sheet.right() - sheet.width() * 0.15, y));
    }
}

void DrawDirectorySizeGlyph(QPainter& p, const QRectF& r, const QPen&) {
    const qreal w = r.width();
    const qreal h = r.height();
    QPainterPath folder;
    // An outline with a tab: the top edge steps down from 20% to 30% of the height between 38% and
    // 46% of the width.
    folder.moveTo(r.left() + w * 0.05, r.top() + h * 0.2);
    folder.lineTo(r.left() + w * 0.38, r.top() + h * 0.2);
    folder.lineTo(r.left() + w * 0.46, r.top() + h * 0.3);
    folder.lineTo(r.right() - w * 0.05, r.top() + h * 0.3);
    folder.lineTo(r.right() - w * 0.05, r.bottom() - h * 0.1);
    folder.lineTo(r.left() + w * 0.05, r.bottom() - h * 0.1);
    folder.closeSubpath();
    p.setBrush(kAmber);
    p.drawPath(folder);
    p.setBrush(Ink());
    const qreal heights[] = {0.2, 0.35, 0.5};
    for (int i = 0; i < 3; ++i) {
        const qreal barHeight = h * heights[i];
        p.drawRect(QRectF(r.left() + w * (0.22 + 0.2 * i), r.bottom() - h * 0.18 - barHeight, w * 0.12, barHeight));
    }
}

void DrawLargeFilesGlyph(QPainter& p, const QRectF& r, const QPen&) {
    const qreal w = r.width();
    const qreal h = r.height();
    // A small plain sheet beside a large one tinted with lightened amber.
    DrawSheet(p, QRectF(r.left() + w * 0.05, r.top() + h * 0.45, w * 0.3, h * 0.45));
    DrawSheet(p, QRectF(r.left() + w * 0.42, r.top() + h * 0.05, w * 0.53, h * 0.85), kAmber.lighter(150));
}

void DrawDeletionCandidatesGlyph(QPainter& p, const QRectF& r, const QPen& pen) {
    const qreal w = r.width();
    const qreal h = r.height();
    p.setBrush(Paper());
    QPainterPath bin;
    // The bin is narrower at the bottom, inset 28% from each side, than at the top, inset 22%.
    bin.moveTo(r.left() + w * 0.22, r.top() + h * 0.28);
    bin.lineTo(r.right() - w * 0.22, r.top() + h * 0.28);
    bin.lineTo(r.right() - w * 0.28, r.bottom() - h * 0.05);
    bin.lineTo(r.left() + w * 0.28, r.bottom() - h * 0.05);
    bin.closeSubpath();
    p.drawPath(bin);
    // The lid, then the shorter handle above it.
    p.drawLine(QPointF(r.left() + w * 0.14, r.top() + h * 0.2), QPointF(r.right() - w * 0.14, r.top() + h * 0.2));
    p.drawLine(QPointF(r.left() + w * 0.42, r.top() + h * 0.1), QPointF(r.right() - w * 0.42, r.top() + h * 0.1));
    // The red strokes take the glyph pen's width, and the painter keeps this red pen afterwards.
    QPen red(kRed, pen.widthF());
    p.setPen(red);
    for (int i = 0; i < 3; ++i) {
        const qreal x = r.left() + w * (0.38 + 0.12 * i);
        p.drawLine(QPointF(x, r.top() + h * 0.38), QPointF(x, r.bottom() - h * 0.15));
    }
}

void DrawTimeRangeGlyph(QPainter& p, const QRectF& r, const QPen& pen) {
    const qreal w = r.width();
    const qreal h = r.height();
    const QRectF face(r.left() + w * 0.1, r.top() + h * 0.1, w * 0.8, h * 0.8);
    p.setBrush(Paper());
    p.drawEllipse(face);
    // Hands from the centre, one to near the top of the face and one to the right.
    p.drawLine(face.center(), QPointF(face.center().x(), face.top() + face.height() * 0.18));
    p.drawLine(face.center(), QPointF(face.right() - face.width() * 0.25, face.center().y()));
    QPen amber(kAmber, pen.widthF() * 1.5);
    p.setPen(amber);
    p.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock. This arc
    // runs from 30° to 150°, across the top, on a ring 6% of the glyph larger than the face on
    // each side.
    p.drawArc(face.adjusted(-w * 0.06, -h * 0.06, w * 0.06, h * 0.06), 30 * 16, 120 * 16);
}

void DrawGrowthGlyph(QPainter& p, const QRectF& r, const QPen& pen) {
    const qreal w = r.width();
    const qreal h = r.height();
    // Rising bars under an arrow that climbs with them.
    p.drawLine(QPointF(r.left() + w * 0.08, r.bottom() - h * 0.08), QPointF(r.right() - w * 0.05, r.bottom() - h * 0.08));
    p.setBrush(Ink());
    const qreal heights[] = {0.18, 0.3, 0.45, 0.62};
    for (int i = 0; i < 4; ++i) {
        const qreal barHeight = h * heights[i];
        p.drawRect(QRectF(r.left() + w * (0.14 + 0.2 * i), r.bottom() - h * 0.08 - barHeight, w * 0.12, barHeight));
    }
    QPen amber(kAmber, pen.widthF() * 1.8);
    amber.setCapStyle(Qt::RoundCap);
    amber.setJoinStyle(Qt::RoundJoin);
    p.setPen(amber);
    p.setBrush(Qt::NoBrush);
    const QPointF tip(r.right() - w * 0.08, r.top() + h * 0.08);
    // The arrow's shaft, then two short strokes from the tip that form its head.
    p.drawLine(QPointF(r.left() + w * 0.1, r.top() + h * 0.55), tip);
    p.drawLine(tip, QPointF(tip.x() - w * 0.2, tip.y() + h * 0.02));
    p.drawLine(tip, QPointF(tip.x() - w * 0.02, tip.y() + h * 0.2));
}

struct KindGlyph {
    ReportKind Kind;
    void (*Draw)(QPainter&, const QRectF&, const QPen&);
};

// Searched in order. A kind missing here gets no glyph and leaves its area blank.
constexpr KindGlyph kKindGlyphs[] = {
    {ReportKind::FileListing, DrawFileListingGlyph},
    {ReportKind::DirectorySize, DrawDirectorySizeGlyph},
    {ReportKind::LargeFiles, DrawLargeFilesGlyph},
    {ReportKind::DeletionCandidates, DrawDeletionCandidatesGlyph},
    {ReportKind::TimeRange, DrawTimeRangeGlyph},
    {ReportKind::Growth, DrawGrowthGlyph},
};

void DrawKindGlyph(QPainter& p, const QRectF& r, ReportKind kind) {
    // Stroke width is a twentieth of the glyph's width, but at least 1. That gives 1.8 for the
    // 36-pixel glyph of KindPicture() and 1 for a 16-pixel icon.
    QPen pen(Ink(), std::max<qreal>(1.0, r.width() / 20.0));
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    for (const KindGlyph& glyph : kKindGlyphs)
        if (glyph.Kind == kind) glyph.Draw(p, r, pen);
}

QPixmap Render(int size, const std::function<void(QPainter&, const QRectF&)>& draw) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that one-pixel strokes along the edge fall on pixel centres and
    // stay inside. For size 16, the drawing spans 0.5 to 15.5.
    draw(p, QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    return pixmap;
}

QIcon IconOf(const std::function<void(QPainter&, const QRectF&)>& draw) {
    QIcon icon;
    // Each size is drawn afresh rather than scaled, and the icon picks the pixmap that fits the
    // size asked for.
    for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(Render(size, draw));
    return icon;
}

}  // namespace

QIcon ProgramIcon() {
    return IconOf([](QPainter& p, const QRectF& r) {
        // Uses the fixed ink and paper rather than the palette, so the icon looks the same under
        // any palette.
        p.setPen(QPen(kInk, std::max<qreal>(1.0, r.width() / 24.0)));
        DrawSheet(p, QRectF(r.left() + r.width() * 0.12, r.top() + r.height() * 0.06, r.width() * 0.6, r.height() * 0.88),
                  kPaper);
        DrawQuill(p, QRectF(r.left() + r.width() * 0.3, r.top(), r.width() * 0.68, r.height() * 0.75));
    });
}

QPixmap SplashPicture() {
    // A fixed size in device pixels; unlike KindPicture(), it is not scaled for the screen's pixel
    // ratio.
    const QSize size(480, 280);
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, kInk.lighter(130));
    sky.setColorAt(1, kInk.darker(140));
    p.fillRect(pixmap.rect(), sky);
    p.setPen(QPen(kPaper, 2));
    DrawSheet(p, QRectF(40, 50, 120, 170), kPaper);
    p.setPen(QPen(kInk, 2));
    for (int i = 0; i < 6; ++i) p.drawLine(QPointF(58, 110 + 18 * i), QPointF(140, 110 + 18 * i));
    p.setPen(QPen(kInk.darker(150), 2));
    DrawQuill(p, QRectF(100, 30, 110, 150));

    QFont title = p.font();
    title.setPointSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(kPaper);
    p.drawText(QRectF(200, 80, 270, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quillory"));
    QFont subtitle = p.font();
    subtitle.setPointSize(12);
    subtitle.setBold(false);
    p.setFont(subtitle);
    p.setPen(kAmber.lighter(120));
    p.drawText(QRectF(204, 140, 270, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Reports on your disks"));
    p.setPen(kPaper);
    p.drawText(QRectF(204, 210, 270, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Version 5.0"));
    // A frame only: the quill left its amber brush behind.
    p.setPen(QPen(kAmber, 3));
    p.setBrush(Qt::NoBrush);
    // Inset by 1.5 so the 3-pixel frame lies wholly within the picture.
    p.drawRect(QRectF(1.5, 1.5, size.width() - 3.0, size.height() - 3.0));
    return pixmap;
}

QPixmap KindPicture(ReportKind kind, const QString& label, const QString& widestLabel) {
    const QSize size(270, 44);
    // Drawn for the screen's pixels, so that a scaled desktop shows it sharp.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // With a ratio of 2, the pixmap is 540 by 88 pixels, while drawing still uses the 270 by 44
    // coordinates below.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The 36-pixel glyph sits 4 pixels from the top and bottom of the 44-pixel-high picture.
    DrawKindGlyph(p, QRectF(6, 4, 36, 36), kind);
    const QRectF textArea(50, 0, size.width() - 54, size.height());
    QFont font = p.font();
    font.setBold(true);
    // One size for every button: the one at which the widest name fits.
    for (int points = 11; points > 6; --points) {
        font.setPointSize(points);
        if (QFontMetricsF(font).horizontalAdvance(widestLabel) <= textArea.width()) break;
    }
    p.setFont(font);
    // The picture stands on a button.
    p.setPen(QGuiApplication::palette().color(QPalette::ButtonText));
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, label);
    return pixmap;
}

QIcon KindIcon(ReportKind kind) {
    return IconOf([kind](QPainter& p, const QRectF& r) { DrawKindGlyph(p, r, kind); });
}

QIcon FontSizeIcon() {
    return IconOf([](QPainter& p, const QRectF& r) {
        p.setPen(Ink());
        QFont font = p.font();
        font.setBold(true);
        // A capital about 90% of the height, drawn right of a smaller one at 55%. For a 16-pixel
        // icon (r is 15 high), that is 13 and 8 pixels, with 6 and 4 as the floors.
        font.setPixelSize(std::max(6, static_cast<int>(r.height() * 0.9)));
        p.setFont(font);
        p.drawText(r.adjusted(r.width() * 0.35, 0, 0, 0), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("A"));
        font.setPixelSize(std::max(4, static_cast<int>(r.height() * 0.55)));
        p.setFont(font);
        p.drawText(r, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("A"));
    });
}

QIcon DateFormatIcon() {
    return IconOf([](QPainter& p, const QRectF& r) {
        const qreal w = r.width();
        const qreal h = r.height();
        p.setPen(QPen(Ink(), std::max<qreal>(1.0, w / 16.0)));
        p.setBrush(Paper());
        const QRectF page(r.left() + w * 0.06, r.top() + h * 0.14, w * 0.88, h * 0.8);
        p.drawRect(page);
        // The top quarter of the page in red, over the page's outline.
        p.fillRect(QRectF(page.left(), page.top(), page.width(), page.height() * 0.25), kRed);
        p.setBrush(Ink());
        // Six date blocks in two rows of three.
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 3; ++col) {
                p.drawRect(QRectF(page.left() + page.width() * (0.15 + 0.27 * col),
                                  page.top() + page.height() * (0.42 + 0.28 * row), page.width() * 0.14,
                                  page.height() * 0.12));
            }
        }
    });
}

namespace {

void DrawPrinter(QPainter& p, const QRectF& r) {
    const qreal w = r.width();
    const qreal h = r.height();
    p.setPen(QPen(Ink(), std::max<qreal>(1.0, w / 16.0)));
    p.setBrush(Paper());
    // Paper tray, body, then paper out, so each part drawn later overlaps the one before.
    p.drawRect(QRectF(r.left() + w * 0.25, r.top() + h * 0.05, w * 0.5, h * 0.35));
    p.setBrush(Ink().lighter(160));
    p.drawRect(QRectF(r.left() + w * 0.05, r.top() + h * 0.38, w * 0.9, h * 0.35));
    p.setBrush(Paper());
    p.drawRect(QRectF(r.left() + w * 0.25, r.top() + h * 0.6, w * 0.5, h * 0.35));
}

}  // namespace

QIcon PrintIcon() { return IconOf(DrawPrinter); }

QIcon PrintPreviewIcon() {
    return IconOf([](QPainter& p, const QRectF& r) {
        const qreal w = r.width();
        const qreal h = r.height();
        p.setPen(QPen(Ink(), std::max<qreal>(1.0, w / 16.0)));
        DrawSheet(p, QRectF(r.left() + w * 0.08, r.top() + h * 0.05, w * 0.6, h * 0.85));
        p.setBrush(Qt::NoBrush);
        const QRectF lens(r.left() + w * 0.4, r.top() + h * 0.4, w * 0.38, h * 0.38);
        p.drawEllipse(lens);
        // The handle runs from just inside the lens's lower right corner to near the picture's
        // corner.
        p.drawLine(lens.bottomRight() - QPointF(w * 0.05, h * 0.05), QPointF(r.right() - w * 0.02, r.bottom() - h * 0.02));
    });
}

namespace {

void DrawMagnifier(QPainter& p, const QRectF& lens, qreal w) {
    p.setBrush(Paper());
    p.drawEllipse(lens);
    QPen handle(Ink(), std::max<qreal>(1.5, w / 8.0));
    handle.setCapStyle(Qt::RoundCap);
    p.setPen(handle);
    // 0.36 of the lens's size along the diagonal is about 0.51 of its width from the centre, just
    // past the radius of 0.5, so the handle starts at the rim.
    const QPointF from = lens.center() + QPointF(lens.width() * 0.36, lens.height() * 0.36);
    p.drawLine(from, from + QPointF(lens.width() * 0.45, lens.height() * 0.45));
}

// Our own drawing of a freedesktop command icon, for desktops without an icon theme.
void DrawCommand(QPainter& p, const QRectF& r, const QString& name) {
    const qreal w = r.width();
    const qreal h = r.height();
    QPen pen(Ink(), std::max<qreal>(1.0, w / 16.0));
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    // Maps fractions of the picture to points in r; for example, at(0.5, 0.5) is its centre.
    auto at = [&](qreal x, qreal y) { return QPointF(r.left() + w * x, r.top() + h * y); };
    // A closed outline through points given as fractions of the picture.
    auto polygon = [&](std::initializer_list<QPointF> fractions) {
        QPolygonF outline;
        for (const QPointF& f : fractions) outline << at(f.x(), f.y());
        p.drawPolygon(outline);
    };
    // A name that none of these branches knows draws nothing, leaving transparent pixmaps.
    if (name == QLatin1String("document-new")) {
        DrawSheet(p, QRectF(at(0.15, 0.05), at(0.8, 0.95)));
        p.setPen(QPen(kAmber, std::max<qreal>(1.5, w / 8.0)));
        // An amber plus at the lower right of the sheet.
        p.drawLine(at(0.62, 0.58), at(0.62, 0.92));
        p.drawLine(at(0.45, 0.75), at(0.79, 0.75));
    } else if (name == QLatin1String("document-open")) {
        // The folder's back with its tab, then its open front flap, slanted and drawn over it.
        p.setBrush(kAmber.darker(115));
        polygon({{0.05, 0.2}, {0.38, 0.2}, {0.46, 0.3}, {0.9, 0.3}, {0.9, 0.88}, {0.05, 0.88}});
        p.setBrush(kAmber.lighter(125));
        polygon({{0.2, 0.45}, {0.98, 0.45}, {0.9, 0.88}, {0.05, 0.88}});
    } else if (name == QLatin1String("document-save")) {
        // The body, a paper label at the top and an ink block at the bottom.
        p.setBrush(Ink().lighter(150));
        p.drawRoundedRect(QRectF(at(0.08, 0.08), at(0.92, 0.92)), w * 0.06, h * 0.06);
        p.setBrush(Paper());
        p.drawRect(QRectF(at(0.22, 0.08), at(0.78, 0.42)));
        p.setBrush(Ink());
        p.drawRect(QRectF(at(0.3, 0.6), at(0.7, 0.92)));
    } else if (name == QLatin1String("edit-cut")) {
        p.setBrush(Qt::NoBrush);
        p.drawLine(at(0.3, 0.05), at(0.62, 0.68));
        p.drawLine(at(0.7, 0.05), at(0.38, 0.68));
        // Crossing blades in the glyph pen, then the two rings in red.
        p.setPen(QPen(kRed, std::max<qreal>(1.2, w / 12.0)));
        p.drawEllipse(QRectF(at(0.1, 0.62), at(0.42, 0.94)));
        p.drawEllipse(QRectF(at(0.58, 0.62), at(0.9, 0.94)));
    } else if (name == QLatin1String("edit-copy")) {
        DrawSheet(p, QRectF(at(0.08, 0.05), at(0.6, 0.7)));
        // The second sheet is drawn last, over the first.
        DrawSheet(p, QRectF(at(0.4, 0.3), at(0.92, 0.95)));
    } else if (name == QLatin1String("edit-paste")) {
        p.setBrush(kAmber.darker(130));
        p.drawRoundedRect(QRectF(at(0.1, 0.12), at(0.78, 0.95)), w * 0.05, h * 0.05);
        p.setBrush(Ink().lighter(140));
        p.drawRect(QRectF(at(0.3, 0.04), at(0.58, 0.2)));
        DrawSheet(p, QRectF(at(0.42, 0.38), at(0.95, 0.98)));
    } else if (name == QLatin1String("edit-undo")) {
        // A curved shaft, then a filled arrowhead at its left end.
        QPen arrow(Ink(), std::max<qreal>(1.5, w / 9.0));
        arrow.setCapStyle(Qt::RoundCap);
        p.setPen(arrow);
        p.setBrush(Qt::NoBrush);
        QPainterPath curve;
        curve.moveTo(at(0.25, 0.42));
        curve.cubicTo(at(0.55, 0.2), at(0.95, 0.35), at(0.85, 0.85));
        p.drawPath(curve);
        p.setBrush(Ink());
        p.setPen(QPen(Ink(), 1));
        polygon({{0.05, 0.5}, {0.35, 0.22}, {0.38, 0.62}});
    } else if (name == QLatin1String("edit-find") || name == QLatin1String("go-down-search")) {
        const bool next = name == QLatin1String("go-down-search");
        // go-down-search shrinks the lens to leave room for the downward triangle below it.
        DrawMagnifier(p, QRectF(at(0.06, 0.06), at(next ? 0.56 : 0.64, next ? 0.56 : 0.64)), w);
        if (next) {
            p.setPen(QPen(kAmber.darker(120), 1));
            p.setBrush(kAmber.darker(120));
            polygon({{0.55, 0.62}, {0.98, 0.62}, {0.765, 0.98}});
        }
    } else if (name == QLatin1String("help-contextual")) {
        p.setBrush(Paper());
        // An arrow pointer outline, with a bold question mark beside it.
        polygon({{0.08, 0.05}, {0.08, 0.75}, {0.25, 0.6}, {0.36, 0.85}, {0.46, 0.8}, {0.35, 0.55}, {0.56, 0.55}});
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(std::max(6, static_cast<int>(h * 0.62)));
        p.setFont(font);
        p.setPen(Ink());
        p.drawText(QRectF(at(0.5, 0.3), at(1.0, 1.0)), Qt::AlignCenter, QStringLiteral("?"));
    }
}

}  // namespace

QIcon CommandIcon(const char* themeName) {
    const QString name = QString::fromLatin1(themeName);
    // The drawn icon is made even when the theme has one, since it is passed as the fromTheme
    // fallback.
    return QIcon::fromTheme(name, IconOf([name](QPainter& p, const QRectF& r) { DrawCommand(p, r, name); }));
}

}  // namespace quillory::ui
