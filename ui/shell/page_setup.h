// Page Setup: the four print margins, kept in twips, shown in thousandths of an
// inch or hundredths of a millimetre as the locale measures, and the printer's
// paper that later jobs and newly opened report windows use.
#pragma once

#include <QSettings>

#include "core/run_state.h"

class QPrinter;
class QWidget;

namespace quillory::ui {

// Dialog units per inch: hundredths of a millimetre (metric) or thousandths of an inch.
int MarginUnitsPerInch(bool metric);

// The nearest multiple of ten; a remainder of 5 or more (or -5 or less) rounds
// away from zero.
int RoundToTen(int value);

// A margin in twips as the dialog shows it: converted (truncating), then rounded
// to ten. 720 twips show as 500 thousandths of an inch or 1270 hundredths of a mm.
int TwipsToDialogMargin(int twips, bool metric);
// A margin the dialog returned: rounded to ten, then converted back (truncating).
// 1234 thousandths of an inch are kept as 1230, that is 1771 twips.
int DialogMarginToTwips(int value, bool metric);

// The printer's paper width in twips, as its orientation lays it.
int32_t PaperWidthTwips(const QPrinter& printer);

// Puts the margins on the printer's page layout in the dialog's units, each
// clamped to what the printer allows.
void SetDialogMargins(QPrinter& printer, const MarginRect& margins, bool metric);
// The printer's page layout margins, rounded and converted to twips.
MarginRect DialogMarginsInTwips(const QPrinter& printer, bool metric);

// Makes margins the current ones: the run state, the general options and the
// profile's "General" keys.
void StoreMargins(const MarginRect& margins, QSettings& profile);

// Runs the page set-up dialog on the application's printer. On OK the rounded
// margins are stored and the dialog's paper becomes the one reports are wrapped
// for; on Cancel nothing changes. Returns whether OK was chosen.
bool RunPageSetup(QPrinter& printer, QSettings& profile, QWidget* parent);

}  // namespace quillory::ui
