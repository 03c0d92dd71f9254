/*
 * Lays out the Find dialog's text field, option boxes, direction buttons and Find Next and Cancel
 * buttons in one grid, and hands its state to the report window. The dialog searches nothing
 * itself: Find Next only emits FindNextRequested, and Text, Flags and WrapAround give the search
 * its terms. Flags turns the whole-word, case and Up choices into QTextDocument find flags;
 * wrap-around stays a separate query because QTextDocument has no flag for it.
 */
#include "ui/shell/find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "ui/dialogs/dialog_frame.h"
#include "ui/common/help_window.h"

namespace quillory::ui {

FindDialog::FindDialog(QWidget* parent) : QDialog(parent, DialogFrame()) {
    setWindowTitle(tr("Find"));
    setObjectName(QStringLiteral("FindDialog"));
    what_ = new QLineEdit;
    auto* label = new QLabel(tr("Fi&nd what:"));
    label->setBuddy(what_);
    wholeWord_ = new QCheckBox(tr("Match &whole word only"));
    matchCase_ = new QCheckBox(tr("Match &case"));
    // On, as in the editors users know: a search from the middle of a report still
    // finds what stands above.
    wrapAround_ = new QCheckBox(tr("Wr&ap around"));
    wrapAround_->setChecked(true);
    up_ = new QRadioButton(tr("&Up"));
    // The Down button is not kept: it shares a group box with up_, so the two exclude each other
    // and "not Up" means Down, which is why Flags tests only up_.
    auto* down = new QRadioButton(tr("&Down"));
    down->setChecked(true);
    auto* direction = new QGroupBox(tr("Direction"));
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(up_);
    directionLayout->addWidget(down);

    auto* findNext = new QPushButton(tr("&Find Next"));
    findNext->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"));
    connect(findNext, &QPushButton::clicked, this, &FindDialog::FindNextRequested);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Find Next is enabled only while the field holds text; it is disabled by hand below because
    // the empty field emits no textChanged while being built.
    connect(what_, &QLineEdit::textChanged, this, [findNext](const QString& text) { findNext->setEnabled(!text.isEmpty()); });
    findNext->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(what_, 0, 1, 1, 2);
    grid->addWidget(findNext, 0, 3);
    grid->addWidget(wholeWord_, 1, 0, 1, 2);
    grid->addWidget(cancel, 1, 3);
    grid->addWidget(matchCase_, 2, 0, 1, 2);
    grid->addWidget(wrapAround_, 3, 0, 1, 2);
    // The direction box spans rows 1 and 2 in column 2, beside the check boxes and left of Cancel.
    grid->addWidget(direction, 1, 2, 2, 1);
    // Ctrl+F in the dialog does what it does in the report: back to the text to find.
    auto* findAgain = new QShortcut(QKeySequence::Find, this);
    connect(findAgain, &QShortcut::activated, this, &FindDialog::FocusWhat);

    what_->setWhatsThis(tr("The text to look for in the active report."));
    wholeWord_->setWhatsThis(tr("Finds the text only where it stands as a whole word."));
    matchCase_->setWhatsThis(tr("Finds the text only with the same capital and small letters."));
    wrapAround_->setWhatsThis(tr("Goes on from the other end of the report when the search reaches its end."));
    direction->setWhatsThis(tr("Searches towards the end (Down) or the start (Up) of the report."));
    findNext->setWhatsThis(tr("Finds the next place of the text and selects it."));
    cancel->setWhatsThis(tr("Closes this dialog."));
    AddWhatsThisKey(this);
}

QString FindDialog::Text() const { return what_->text(); }

// Selecting after setText lets the first keystroke replace the text put there.
void FindDialog::SetText(const QString& text) {
    what_->setText(text);
    what_->selectAll();
}

bool FindDialog::WrapAround() const { return wrapAround_->isChecked(); }

void FindDialog::FocusWhat() {
    what_->setFocus(Qt::ShortcutFocusReason);
    what_->selectAll();
}

// For example, Up and Match case checked give FindBackward | FindCaseSensitively; nothing checked
// with Down gives empty flags, a forward search that ignores case.
QTextDocument::FindFlags FindDialog::Flags() const {
    QTextDocument::FindFlags flags;
    if (wholeWord_->isChecked()) flags |= QTextDocument::FindWholeWords;
    if (matchCase_->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    if (up_->isChecked()) flags |= QTextDocument::FindBackward;
    return flags;
}

}  // namespace quillory::ui
