// Printing a report window: its lines as the window wraps them at the paper width,
// in its fixed-pitch font scaled to the printer, placed at the page margins, with
// no headers, footers or page numbers. Print and Print Preview share these steps.
#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QPainter>
#include <QStringList>
#include <QTextBlock>
#include <QTextOption>
#include <utility>

#include "core/run_state.h"

class QPrinter;
class QTextDocument;

namespace quillory::ui {

class CQuilloryView;

// At most this many characters of a line are printed.
inline constexpr int kPrintedLineChars = 256;

// What a job reads from the printer, in printer pixels.
struct PrinterDevice {
    int PhysicalWidth = 0;
    int PhysicalHeight = 0;
    int DpiX = 0;
    int DpiY = 0;
    // Where the printable area (the painter's origin) lies on the paper.
    int OffsetX = 0;
    int OffsetY = 0;
};

// The layout of one job, in printer pixels; lines and pages as counted by the job.
struct Pagination {
    int TextLeft = 0;
    int TextTop = 0;
    int LineHeight = 1;
    int LinesPerPage = 1;
    int LineCount = 0;
    int PageCount = 1;
};

// number × numerator / denominator in 64 bits, rounded to the nearest integer with
// halves away from zero; 0 when denominator is 0.
int MulDiv(int number, int numerator, int denominator);

// Margins (twips) converted with the printer's resolution, text placed at them,
// and as many whole lines to a page as fit between the top and bottom margins.
// When not even one line fits, each page still gets one.
Pagination Paginate(const PrinterDevice& device, const MarginRect& margins, int lineHeight, int lineCount);

// First and last line (counted from 0) of page (counted from 1).
std::pair<int, int> PageLines(const Pagination& pagination, int page);

// The text printed for one line: ended at its first line break and cut after
// kPrintedLineChars characters.
QString PrintedLineText(const QString& line);

// The lines of document as a plain-text view in font shows them in a viewport of
// wrapWidth pixels (0: no wrapping).
QStringList WrappedLines(const QTextDocument& document, const QFont& font, int wrapWidth);

PrinterDevice ReadPrinterDevice(const QPrinter& printer);

// One print job of a report window, in the order a job runs: BeginPrinting once
// (or StartPrinting, then WrapSome until it is done), then PrintPage for each page.
class ReportPrinter {
public:
    explicit ReportPrinter(const CQuilloryView& view) : view_(view) {}

    // Reads the printer, makes the printing font from the window's font and takes
    // the window's lines as they are wrapped now.
    void BeginPrinting(const QPrinter& printer);
    // The same in steps: StartPrinting reads the printer and the font, and each
    // WrapSome takes the lines of further paragraphs for about budgetMs; Values()
    // counts the lines taken so far. The window's text must not change meanwhile.
    void StartPrinting(const QPrinter& printer);
    // True once every line is taken.
    bool WrapSome(int budgetMs);
    bool Wrapped() const { return !next_.isValid(); }
    // Paragraphs taken so far, of ParagraphCount().
    int ParagraphsDone() const { return paragraphsDone_; }
    int ParagraphCount() const;

    // Draws page (counted from 1) in printer pixels. A painter on another device
    // (a preview scaled to the screen) passes font: PixelFont().
    void PrintPage(QPainter& painter, int page, const QFont* font = nullptr) const;
    // The printing font sized in printer pixels, whatever device draws it.
    QFont PixelFont() const;

    const Pagination& Values() const { return values_; }
    const PrinterDevice& Device() const { return device_; }
    const QFont& PrintingFont() const { return font_; }
    const QStringList& Lines() const { return lines_; }

private:
    const CQuilloryView& view_;
    PrinterDevice device_;
    Pagination values_;
    QFont font_;
    int lineHeight_ = 1;
    int pixelHeight_ = 0;
    qreal tabStop_ = 0;
    QStringList lines_;
    // Where wrapping goes on, with what it needs.
    QTextBlock next_;
    QFont wrapFont_;
    QTextOption wrapOption_;
    qreal wrapAvailable_ = 0;
    int paragraphsDone_ = 0;
};

// A print job done a few pages at a time, so that the window keeps painting and
// taking keys between steps: its page range when one was chosen, and its copies
// when the printer does not make them itself.
class PrintRun {
public:
    PrintRun(const CQuilloryView& view, QPrinter& printer);
    // Works for about budgetMs; false once the job is over (finished or failed).
    bool Step(int budgetMs);
    // How far the job is, 0 to 100.
    int Percent() const;
    // Stops the job; what the printer has is thrown away.
    void Abort();
    // The job ended with every page handed to the printer.
    bool Succeeded() const { return stage_ == Stage::Done && ok_; }

private:
    enum class Stage { Wrapping, Printing, Done };
    void BeginPages();

    QPrinter& printer_;
    ReportPrinter job_;
    QPainter painter_;
    Stage stage_ = Stage::Wrapping;
    bool ok_ = true;
    int from_ = 1;
    int pagesInRange_ = 0;
    int pageCopies_ = 1;
    int64_t sheet_ = 0;
    int64_t sheets_ = 0;
};

// Prints the whole job on printer at once. False when the printer could not be
// started or failed on the way.
bool PrintReport(const CQuilloryView& view, QPrinter& printer);

}  // namespace quillory::ui
