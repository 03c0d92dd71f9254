// What the picture windows' rows of controls share: labels that lead to their field,
// and the base box listing the bases the history holds.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QWidget;

namespace quillory::ui {

// A label whose mnemonic moves the focus to buddy.
QLabel* BuddyLabel(const QString& text, QWidget* buddy, QWidget* parent);

// Lists bases in box (without signals) and selects preferred, else the first.
void FillBaseBox(QComboBox* box, const std::vector<std::string>& bases, const std::string& preferred);

}  // namespace quillory::ui
