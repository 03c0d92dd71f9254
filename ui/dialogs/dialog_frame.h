// The title bar of Quillory's dialogs.
#pragma once

#include <Qt>

namespace quillory::ui {

// A close button only (a dialog adds the context help button where it has one):
// never minimise or maximise, which window managers give any resizable window by
// default.
inline Qt::WindowFlags DialogFrame() {
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

}  // namespace quillory::ui
