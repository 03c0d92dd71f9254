/*
 * Builds a dark QPalette by setting each colour role for every colour group at once, then gives
 * the disabled group its own text colours so greyed-out text stays apart from the white of enabled
 * text.
 */
#include "ui/shell/dark_palette.h"

namespace quillory::ui {

QPalette DarkPalette() {
    QPalette dark;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2a, 0x2a, 0x2a);
    const QColor disabled(0x9a, 0x9a, 0x9a);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Link, QColor(0x6a, 0xb0, 0xf3));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    // Setting a role with a group changes only Disabled, while the calls above without a group set
    // Active, Inactive and Disabled alike; this loop must therefore run after them, or they would
    // overwrite it.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(QPalette::Disabled, role, disabled);
    return dark;
}

}  // namespace quillory::ui
