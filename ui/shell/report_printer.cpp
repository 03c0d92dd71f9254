#include "ui/shell/report_printer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <limits>

#include "core/globals.h"
#include "ui/shell/report_view.h"

namespace quillory::ui {

namespace {

constexpr int kTwipsPerInch = 1440;

// A line drawn on the printer never wraps; it only needs room to the paper's edge.
constexpr qreal kUnwrappedLineWidth = 1e9;

bool EndsLine(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

// A font sized in pixels keeps its physical size on the printer; one sized in
// points is scaled by the painter itself.
QFont ScaleToPrinter(const QFont& screenFont, int screenDpiY, int printerDpiY) {
    QFont font(screenFont);
    if (font.pixelSize() > 0 && screenDpiY > 0) font.setPixelSize(MulDiv(font.pixelSize(), printerDpiY, screenDpiY));
    return font;
}

}  // namespace

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return 0;
    int64_t product = int64_t{number} * numerator;
    int64_t divisor = denominator;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    const int64_t half = divisor / 2;
    const int64_t result = (product >= 0 ? product + half : product - half) / divisor;
    return static_cast<int>(std::clamp<int64_t>(result, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

Pagination Paginate(const PrinterDevice& device, const MarginRect& margins, int lineHeight, int lineCount) {
    Pagination p;
    const int left = MulDiv(margins.Left, device.DpiX, kTwipsPerInch);
    const int top = MulDiv(margins.Top, device.DpiY, kTwipsPerInch);
    const int bottom = MulDiv(margins.Bottom, device.DpiY, kTwipsPerInch);
    // The right margin is already in the wrapping of the lines.
    p.TextLeft = left - device.OffsetX;
    p.TextTop = top - device.OffsetY;
    p.LineHeight = std::max(lineHeight, 1);
    const int64_t usable = int64_t{device.PhysicalHeight} - bottom - top;
    // Margins and a font that leave no room for a line would make no pages at all
    // (and divide by zero below); each page gets one line instead.
    p.LinesPerPage = static_cast<int>(std::max<int64_t>(usable / p.LineHeight, 1));
    p.LineCount = std::max(lineCount, 0);
    p.PageCount = p.LineCount == 0 ? 1 : (p.LineCount - 1) / p.LinesPerPage + 1;
    return p;
}

std::pair<int, int> PageLines(const Pagination& pagination, int page) {
    const int64_t perPage = pagination.LinesPerPage;
    const int64_t first = (int64_t{page} - 1) * perPage;
    const int64_t last = std::min<int64_t>(page * perPage - 1, int64_t{pagination.LineCount} - 1);
    return {static_cast<int>(first), static_cast<int>(last)};
}

QString PrintedLineText(const QString& line) {
    qsizetype end = 0;
    int chars = 0;
    while (end < line.size() && chars < kPrintedLineChars && !EndsLine(line[end])) {
        // A character outside the basic plane is two units and stays whole.
        end += line[end].isHighSurrogate() && end + 1 < line.size() && line[end + 1].isLowSurrogate() ? 2 : 1;
        ++chars;
    }
    return line.left(end);
}

// The same steps as the plain-text view's own layout, with the paper's width in
// place of the window's, so that a narrow window does not narrow the printout.
QStringList WrappedLines(const QTextDocument& document, const QFont& font, int wrapWidth) {
    const QTextOption option = document.defaultTextOption();
    qreal available = wrapWidth > 0 ? wrapWidth : qreal(INT_MAX);
    available -= 2 * document.documentMargin();
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        available -= QFontMetrics(font).horizontalAdvance(QChar(0x21B5));

    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        QTextLayout layout(text, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(available);
            lines << text.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

PrinterDevice ReadPrinterDevice(const QPrinter& printer) {
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    PrinterDevice device;
    device.PhysicalWidth = paper.width();
    device.PhysicalHeight = paper.height();
    device.DpiX = printer.logicalDpiX();
    device.DpiY = printer.logicalDpiY();
    device.OffsetX = page.left() - paper.left();
    device.OffsetY = page.top() - paper.top();
    return device;
}

void ReportPrinter::BeginPrinting(const QPrinter& printer) {
    device_ = ReadPrinterDevice(printer);
    font_ = ScaleToPrinter(view_.font(), view_.logicalDpiY(), device_.DpiY);
    const QFontMetrics metrics(font_, &printer);
    const int wrapWidth = view_.lineWrapMode() == QPlainTextEdit::NoWrap ? 0 : view_.PaperWrapWidth();
    lines_ = WrappedLines(*view_.document(), view_.document()->defaultFont(), wrapWidth);
    values_ = Paginate(device_, Options().General.Margins(), metrics.height() + metrics.leading(), static_cast<int>(lines_.size()));
    const int screenDpiX = view_.logicalDpiX();
    tabStop_ = screenDpiX > 0 ? view_.tabStopDistance() * device_.DpiX / screenDpiX : view_.tabStopDistance();
}

void ReportPrinter::PrintPage(QPainter& painter, int page) const {
    const auto [first, last] = PageLines(values_, page);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Tabs of a tab-delimited report stand where the window shows them.
    option.setTabStopDistance(tabStop_);
    painter.save();
    painter.setFont(font_);
    painter.setBackgroundMode(Qt::TransparentMode);
    int y = values_.TextTop;
    for (int i = std::max(first, 0); i <= last; ++i) {
        QTextLayout layout(PrintedLineText(lines_[i]), font_, painter.device());
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(kUnwrappedLineWidth);
        layout.endLayout();
        // The line's top, not its baseline, goes at y.
        layout.draw(&painter, QPointF(values_.TextLeft, y));
        y += values_.LineHeight;
    }
    painter.restore();
}

bool PrintReport(const CQuilloryView& view, QPrinter& printer) {
    ReportPrinter job(view);
    job.BeginPrinting(printer);
    int from = 1;
    int to = job.Values().PageCount;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(from, printer.fromPage());
        if (printer.toPage() > 0) to = std::min(to, printer.toPage());
    }
    if (from > to) return true;

    // Printers that make copies themselves get each page once.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
    const int jobCopies = printer.collateCopies() ? copies : 1;
    const int pageCopies = printer.collateCopies() ? 1 : copies;

    QPainter painter;
    if (!painter.begin(&printer)) return false;
    bool firstPage = true;
    for (int jobCopy = 0; jobCopy < jobCopies; ++jobCopy) {
        for (int page = from; page <= to; ++page) {
            for (int pageCopy = 0; pageCopy < pageCopies; ++pageCopy) {
                if (!firstPage && !printer.newPage()) {
                    painter.end();
                    return false;
                }
                firstPage = false;
                job.PrintPage(painter, page);
            }
        }
    }
    return painter.end();
}

}  // namespace quillory::ui
