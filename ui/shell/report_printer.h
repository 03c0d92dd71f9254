// Printing a report window: its lines as the window wraps them at the paper width,
// in its fixed-pitch font scaled to the printer, placed at the page margins, with
// no headers, footers or page numbers. Print and Print Preview share these steps.
#pragma once

#include <QFont>
#include <QStringList>
#include <utility>

#include "core/run_state.h"

class QPainter;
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

// One print job of a report window, in the order a job runs: BeginPrinting once,
// then PrintPage for each page.
class ReportPrinter {
public:
    explicit ReportPrinter(const CQuilloryView& view) : view_(view) {}

    // Reads the printer, makes the printing font from the window's font and takes
    // the window's lines as they are wrapped now.
    void BeginPrinting(const QPrinter& printer);
    void PrintPage(QPainter& painter, int page) const;

    const Pagination& Values() const { return values_; }
    const QFont& PrintingFont() const { return font_; }
    const QStringList& Lines() const { return lines_; }

private:
    const CQuilloryView& view_;
    PrinterDevice device_;
    Pagination values_;
    QFont font_;
    qreal tabStop_ = 0;
    QStringList lines_;
};

// Prints the whole job on printer: its page range when one was chosen, and its
// copies when the printer does not make them itself. False when the printer
// could not be started or failed on the way.
bool PrintReport(const CQuilloryView& view, QPrinter& printer);

}  // namespace quillory::ui
