/*
 * Draws a bold title and then one row per LegendEntry: a colour swatch, optionally overlaid with
 * hatch or dot patterns in the text colour, followed by the entry's text. SetEntries replaces both
 * title and entries, then asks for a new layout and a repaint. sizeHint reserves one row for the
 * title, one per entry and one spare.
 */
#include "ui/pictures/legend_view.h"

#include <QPainter>

namespace quillory::ui {

LegendView::LegendView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void LegendView::SetEntries(const QString& title, const QVector<LegendEntry>& entries) {
    title_ = title;
    entries_ = entries;
    updateGeometry();
    update();
}

QSize LegendView::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    QFont bold = font();
    bold.setBold(true);
    int width = QFontMetrics(bold).horizontalAdvance(title_);
    // An entry row needs about two text heights for the swatch and its gap, plus the width of the
    // text.
    for (const LegendEntry& e : entries_) width = std::max(width, metrics.height() * 2 + metrics.horizontalAdvance(e.Text));
    return QSize(width + 16, (static_cast<int>(entries_.size()) + 2) * (metrics.height() + 6));
}

void LegendView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height() + 6;
    const QColor text = palette().color(QPalette::WindowText);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(text);
    painter.drawText(QRect(4, 0, width() - 8, line), Qt::AlignLeft | Qt::AlignVCenter, title_);
    painter.setFont(font());
    int y = line;
    for (const LegendEntry& e : entries_) {
        const QRect swatch(4, y + 3, metrics.height() + 6, metrics.height());
        painter.fillRect(swatch, e.Colour);
        // The patterns are drawn over the fill, so a hatched or dotted swatch still shows its
        // colour underneath.
        if (e.Hatched) painter.fillRect(swatch, QBrush(text, Qt::BDiagPattern));
        if (e.Dotted) painter.fillRect(swatch, QBrush(text, Qt::Dense6Pattern));
        painter.setPen(text);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        painter.drawText(QRect(swatch.right() + 8, y, width() - swatch.right() - 10, line), Qt::AlignLeft | Qt::AlignVCenter,
                         e.Text);
        y += line;
    }
}

}  // namespace quillory::ui
