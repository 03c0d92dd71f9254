// The program's own pictures, drawn in code so that every size stays sharp: the
// icon, the splash screen, the Report Selection buttons and the toolbar glyphs.
#pragma once

#include <QIcon>
#include <QPixmap>

#include "core/report_options.h"

namespace quillory::ui {

QIcon ProgramIcon();
QPixmap SplashPicture();
// A Report Selection button's picture: the kind's glyph and its name.
QPixmap KindPicture(ReportKind kind, const QString& label, const QString& widestLabel);
QIcon KindIcon(ReportKind kind);
QIcon FontSizeIcon();
QIcon DateFormatIcon();
// Fallbacks where the desktop's icon theme has no printer pictures.
QIcon PrintIcon();
QIcon PrintPreviewIcon();
// The icon theme's icon of a freedesktop command name ("edit-cut"), or our own
// drawing of it: new, open, save, cut, copy, paste, undo, find, find next and
// What's This?.
QIcon CommandIcon(const char* themeName);

}  // namespace quillory::ui
