/*
 * Small helpers for the picture windows' control rows: a label tied to its field, and a combo box
 * filled with base paths.
 */
#include "ui/pictures/picture_controls.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>

#include "ui/pictures/map_colouring.h"

namespace quillory::ui {

QLabel* BuddyLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

void FillBaseBox(QComboBox* box, const std::vector<std::string>& bases, const std::string& preferred) {
    const QSignalBlocker block(box);
    box->clear();
    for (const std::string& b : bases) box->addItem(DisplayBytes(b));
    const auto found = std::find(bases.begin(), bases.end(), preferred);
    // Selects the index of preferred if it is listed, else 0; an empty list gives -1, which leaves
    // nothing selected.
    box->setCurrentIndex(found == bases.end() ? (bases.empty() ? -1 : 0) : static_cast<int>(found - bases.begin()));
}

}  // namespace quillory::ui
