// The View menu's pictures of the history: Space Map, Growth Chart, and Show as
// Map for the active Directory Size or Growth report.
#pragma once

#include <functional>

#include "core/report_kinds.h"

class QMenu;

namespace quillory::ui {

class CMainFrame;

// Adds the commands to menu. newReport opens a kind's options dialog, as File > New does.
void AddPictureCommands(CMainFrame* frame, QMenu* menu, std::function<void(ReportKind)> newReport);

}  // namespace quillory::ui
