#include "ui/shell/report_printer.h"

#include <QElapsedTimer>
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

// The width the plain-text view lays lines out in, for a viewport of wrapWidth.
qreal AvailableWidth(const QTextDocument& document, const QFont& font, int wrapWidth) {
    qreal available = wrapWidth > 0 ? wrapWidth : qreal(INT_MAX);
    available -= 2 * document.documentMargin();
    if (document.defaultTextOption().flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        available -= QFontMetrics(font).horizontalAdvance(QChar(0x21B5));
    return available;
}

void AppendWrappedLines(const QTextBlock& block, const QFont& font, const QTextOption& option, qreal available,
                        QStringList& lines) {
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

// The same steps as the plain-text view's own layout, with the paper's width in
// place of the window's, so that a narrow window does not narrow the printout.
QStringList WrappedLines(const QTextDocument& document, const QFont& font, int wrapWidth) {
    const QTextOption option = document.defaultTextOption();
    const qreal available = AvailableWidth(document, font, wrapWidth);
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        AppendWrappedLines(block, font, option, available, lines);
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
    StartPrinting(printer);
    while (!WrapSome(INT_MAX)) {
    }
}

void ReportPrinter::StartPrinting(const QPrinter& printer) {
    device_ = ReadPrinterDevice(printer);
    font_ = ScaleToPrinter(view_.font(), view_.logicalDpiY(), device_.DpiY);
    const QFontMetrics metrics(font_, &printer);
    lineHeight_ = metrics.height() + metrics.leading();
    pixelHeight_ = font_.pixelSize() > 0 ? font_.pixelSize() : qRound(font_.pointSizeF() * device_.DpiY / 72.0);
    const int wrapWidth = view_.lineWrapMode() == QPlainTextEdit::NoWrap ? 0 : view_.PaperWrapWidth();
    const QTextDocument& document = *view_.document();
    wrapFont_ = document.defaultFont();
    wrapOption_ = document.defaultTextOption();
    wrapAvailable_ = AvailableWidth(document, wrapFont_, wrapWidth);
    lines_.clear();
    next_ = document.begin();
    paragraphsDone_ = 0;
    values_ = Paginate(device_, Options().General.Margins(), lineHeight_, 0);
    const int screenDpiX = view_.logicalDpiX();
    tabStop_ = screenDpiX > 0 ? view_.tabStopDistance() * device_.DpiX / screenDpiX : view_.tabStopDistance();
}

bool ReportPrinter::WrapSome(int budgetMs) {
    QElapsedTimer spent;
    spent.start();
    // The clock is read every few paragraphs: a paragraph takes microseconds.
    constexpr int kParagraphsBetweenClockReads = 64;
    int sinceRead = 0;
    while (next_.isValid()) {
        AppendWrappedLines(next_, wrapFont_, wrapOption_, wrapAvailable_, lines_);
        next_ = next_.next();
        ++paragraphsDone_;
        if (++sinceRead == kParagraphsBetweenClockReads) {
            sinceRead = 0;
            if (spent.elapsed() >= budgetMs) break;
        }
    }
    values_ = Paginate(device_, Options().General.Margins(), lineHeight_, static_cast<int>(lines_.size()));
    return Wrapped();
}

int ReportPrinter::ParagraphCount() const { return view_.document()->blockCount(); }

QFont ReportPrinter::PixelFont() const {
    QFont font(font_);
    if (pixelHeight_ > 0) font.setPixelSize(pixelHeight_);
    return font;
}

void ReportPrinter::PrintPage(QPainter& painter, int page, const QFont* font) const {
    const QFont& drawn = font ? *font : font_;
    const auto [first, last] = PageLines(values_, page);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Tabs of a tab-delimited report stand where the window shows them.
    option.setTabStopDistance(tabStop_);
    painter.save();
    painter.setFont(drawn);
    painter.setBackgroundMode(Qt::TransparentMode);
    int y = values_.TextTop;
    for (int i = std::max(first, 0); i <= last && i < lines_.size(); ++i) {
        QTextLayout layout(PrintedLineText(lines_[i]), drawn, painter.device());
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

PrintRun::PrintRun(const CQuilloryView& view, QPrinter& printer) : printer_(printer), job_(view) {
    job_.StartPrinting(printer);
}

void PrintRun::BeginPages() {
    from_ = 1;
    int to = job_.Values().PageCount;
    if (printer_.printRange() == QPrinter::PageRange && printer_.fromPage() > 0) {
        from_ = std::max(from_, printer_.fromPage());
        if (printer_.toPage() > 0) to = std::min(to, printer_.toPage());
    }
    if (from_ > to) {
        stage_ = Stage::Done;
        return;
    }
    pagesInRange_ = to - from_ + 1;
    // Printers that make copies themselves get each page once.
    const int copies = printer_.supportsMultipleCopies() ? 1 : std::max(printer_.copyCount(), 1);
    const int jobCopies = printer_.collateCopies() ? copies : 1;
    pageCopies_ = printer_.collateCopies() ? 1 : copies;
    sheets_ = int64_t{jobCopies} * pagesInRange_ * pageCopies_;
    sheet_ = 0;
    if (!painter_.begin(&printer_)) {
        ok_ = false;
        stage_ = Stage::Done;
        return;
    }
    stage_ = Stage::Printing;
}

bool PrintRun::Step(int budgetMs) {
    QElapsedTimer spent;
    spent.start();
    if (stage_ == Stage::Wrapping) {
        if (!job_.WrapSome(budgetMs)) return true;
        BeginPages();
    }
    while (stage_ == Stage::Printing) {
        if (sheet_ == sheets_) {
            ok_ = painter_.end();
            stage_ = Stage::Done;
            break;
        }
        // Sheets run copy by copy of the job, page by page, then copy by copy of a page.
        const int page = from_ + static_cast<int>((sheet_ / pageCopies_) % pagesInRange_);
        if (sheet_ > 0 && !printer_.newPage()) {
            painter_.end();
            ok_ = false;
            stage_ = Stage::Done;
            break;
        }
        job_.PrintPage(painter_, page);
        ++sheet_;
        if (spent.elapsed() >= budgetMs) break;
    }
    return stage_ != Stage::Done;
}

int PrintRun::Percent() const {
    // Laying out the lines takes about as long as drawing them.
    if (stage_ == Stage::Wrapping) {
        const int count = std::max(job_.ParagraphCount(), 1);
        return static_cast<int>(int64_t{job_.ParagraphsDone()} * 50 / count);
    }
    if (stage_ == Stage::Done || sheets_ == 0) return 100;
    return 50 + static_cast<int>(sheet_ * 50 / sheets_);
}

void PrintRun::Abort() {
    if (stage_ == Stage::Printing) {
        printer_.abort();
        painter_.end();
    }
    ok_ = false;
    stage_ = Stage::Done;
}

bool PrintReport(const CQuilloryView& view, QPrinter& printer) {
    PrintRun run(view, printer);
    while (run.Step(INT_MAX)) {
    }
    return run.Succeeded();
}

}  // namespace quillory::ui
