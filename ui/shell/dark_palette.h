// The dark palette desktops ship with Fusion: the window's pictures and texts are
// tried against it (the palette test, the README's dark screenshots).
#pragma once

#include <QPalette>

namespace quillory::ui {

QPalette DarkPalette();

}  // namespace quillory::ui
