#include "ui/shell/page_setup.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "core/globals.h"
#include "ui/common/settings_store.h"

namespace quillory::ui {

namespace {

constexpr int64_t kTwipsPerInch = 1440;

int ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

QPageLayout::Unit DialogUnit(bool metric) { return metric ? QPageLayout::Millimeter : QPageLayout::Inch; }

// Dialog units in one unit of the page layout: 100 per millimetre, 1000 per inch.
double DialogUnitsPerLayoutUnit(bool metric) { return metric ? 100.0 : 1000.0; }

}  // namespace

int MarginUnitsPerInch(bool metric) { return metric ? 2540 : 1000; }

int RoundToTen(int value) {
    const int64_t v = value;
    const int64_t remainder = v % 10;
    int64_t rounded = v - remainder;
    if (remainder >= 5) rounded += 10;
    if (remainder <= -5) rounded -= 10;
    return ClampToInt(rounded);
}

int TwipsToDialogMargin(int twips, bool metric) {
    return RoundToTen(ClampToInt(int64_t{twips} * MarginUnitsPerInch(metric) / kTwipsPerInch));
}

int DialogMarginToTwips(int value, bool metric) {
    return ClampToInt(int64_t{RoundToTen(value)} * kTwipsPerInch / MarginUnitsPerInch(metric));
}

int32_t PaperWidthTwips(const QPrinter& printer) {
    const QPageLayout layout = printer.pageLayout();
    const QPageSize paper = layout.pageSize();
    // From the size as the paper is defined: the page layout's own inches and
    // points are rounded (A4 would be 8.27 inches, 11909 twips, not 11906).
    QSizeF inches;
    switch (paper.definitionUnits()) {
    case QPageSize::Millimeter: inches = paper.definitionSize() / 25.4; break;
    case QPageSize::Inch: inches = paper.definitionSize(); break;
    default: inches = paper.size(QPageSize::Point) / 72.0; break;
    }
    const qreal width = layout.orientation() == QPageLayout::Landscape ? inches.height() : inches.width();
    return static_cast<int32_t>(std::lround(width * kTwipsPerInch));
}

void SetDialogMargins(QPrinter& printer, const MarginRect& margins, bool metric) {
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(DialogUnit(metric));
    const double scale = DialogUnitsPerLayoutUnit(metric);
    // A printer that cannot print that close to the edge refuses the whole set;
    // each margin is brought within its limits instead.
    const QMarginsF low = layout.minimumMargins();
    const QMarginsF high = layout.maximumMargins();
    auto fit = [scale, metric](int twips, qreal min, qreal max) {
        const qreal value = TwipsToDialogMargin(twips, metric) / scale;
        return std::clamp(value, min, std::max(min, max));
    };
    layout.setMargins(QMarginsF(fit(margins.Left, low.left(), high.left()),
                                fit(margins.Top, low.top(), high.top()),
                                fit(margins.Right, low.right(), high.right()),
                                fit(margins.Bottom, low.bottom(), high.bottom())));
    printer.setPageLayout(layout);
}

MarginRect DialogMarginsInTwips(const QPrinter& printer, bool metric) {
    const QMarginsF shown = printer.pageLayout().margins(DialogUnit(metric));
    const double scale = DialogUnitsPerLayoutUnit(metric);
    // The spin boxes hold decimals; the nearest whole dialog unit is what was meant.
    auto twips = [scale, metric](qreal value) {
        return DialogMarginToTwips(ClampToInt(std::llround(value * scale)), metric);
    };
    return {twips(shown.left()), twips(shown.top()), twips(shown.right()), twips(shown.bottom())};
}

void StoreMargins(const MarginRect& margins, QSettings& profile) {
    Options().General.SetMargins(margins);
    WriteMarginsProfile(profile);
}

namespace {

QtMessageHandler gEarlierMessageHandler = nullptr;

void SkipNonNativePrinterWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QPageSetupDialog: Cannot be used on non-native"))) return;
    if (gEarlierMessageHandler) gEarlierMessageHandler(type, context, message);
}

// Without an installed printer the printer is the PDF one. Qt then warns that its
// dialog is meant for system printers, but the dialog sets paper, orientation and
// margins of the PDF printer just as well: only that warning is kept back.
std::unique_ptr<QPageSetupDialog> MakePageSetupDialog(QPrinter& printer, QWidget* parent) {
    gEarlierMessageHandler = qInstallMessageHandler(SkipNonNativePrinterWarning);
    auto dialog = std::make_unique<QPageSetupDialog>(&printer, parent);
    qInstallMessageHandler(gEarlierMessageHandler);
    gEarlierMessageHandler = nullptr;
    return dialog;
}

}  // namespace

bool RunPageSetup(QPrinter& printer, QSettings& profile, QWidget* parent) {
    const bool metric = Run().MetricUnits;
    const QPageLayout before = printer.pageLayout();
    SetDialogMargins(printer, Options().General.Margins(), metric);
    const std::unique_ptr<QPageSetupDialog> dialog = MakePageSetupDialog(printer, parent);
    if (dialog->exec() != QDialog::Accepted) {
        printer.setPageLayout(before);
        return false;
    }
    const MarginRect margins = DialogMarginsInTwips(printer, metric);
    StoreMargins(margins, profile);
    // The printer keeps the rounded values, as the next Page Setup will show them.
    SetDialogMargins(printer, margins, metric);
    Run().PaperWidth = PaperWidthTwips(printer);
    return true;
}

}  // namespace quillory::ui
