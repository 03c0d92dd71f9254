// The keyboard of a dialog: Alt+letter for every control that can have one, and a
// Tab order that reads the dialog as it is laid out.
#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace quillory::ui {

// The mnemonic character of a control text ("&Name" gives 'n'), or a null QChar.
QChar MnemonicOf(const QString& text);

// Buttons, check boxes, radio buttons and the labels of fields (a QLabel with a
// buddy) of dialog, in layout order.
QList<QWidget*> MnemonicControls(QWidget* dialog);

// Gives each of those controls a mnemonic no other control of dialog uses: a
// mnemonic already written in a text is kept unless an earlier control has its
// character; the others get the first free letter or digit of their text, word
// starts first.
void AssignMnemonics(QWidget* dialog);

// The widgets that take focus with Tab, in the order of the dialog's layouts: a box
// layout from its first item to its last, a grid row by row; a widget with a layout
// of its own (a group box) is read through before the next one.
QList<QWidget*> LayoutTabOrder(QWidget* dialog);

// Both of the above; call once a dialog's controls and layouts are complete.
void SetUpDialogKeyboard(QWidget* dialog);

}  // namespace quillory::ui
