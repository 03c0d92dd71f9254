#include "ui/shell/report_selection_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include "core/globals.h"
#include "core/report_kinds.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/common/help_window.h"
#include "ui/common/pictures.h"

namespace quillory::ui {


CReportSelectionDlg::CReportSelectionDlg(QWidget* parent) : QDialog(parent, DialogFrame()) {
    setObjectName(QStringLiteral("ReportSelectionDlg"));
    setWindowTitle(QStringLiteral("Report Selection"));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(14);
    grid->addWidget(new QLabel(QStringLiteral("Choose the type of report you wish to create...")), 0, 0, 1, 2);
    QString widest;
    for (const ReportKindRow& choice : kReportKinds) {
        const QString text = QString::fromLatin1(choice.Choice);
        if (fontMetrics().horizontalAdvance(text) > fontMetrics().horizontalAdvance(widest)) widest = text;
    }
    int row = 1;
    for (const ReportKindRow& choice : kReportKinds) {
        const QString text = QString::fromLatin1(choice.Choice);
        auto* button = new QPushButton;
        const QPixmap picture = KindPicture(choice.Kind, text, widest);
        // The picture carries the name; the text stays for screen readers.
        button->setIcon(QIcon(picture));
        button->setIconSize(picture.deviceIndependentSize().toSize());
        button->setAccessibleName(text);
        button->setToolTip(text);
        button->setWhatsThis(QString::fromLatin1(choice.ChoiceHelp));
        // Return and keypad Enter press the button that has the focus.
        button->setAutoDefault(true);
        buttons_[static_cast<int>(choice.Kind)] = button;
        const ReportKind kind = choice.Kind;
        connect(button, &QPushButton::clicked, this, [this, kind] {
            chosen_ = kind;
            Run().ReportKind = kind;
            accept();
        });
        auto* explanation = new QLabel(QString::fromLatin1(choice.ChoiceExplanation));
        explanation->setBuddy(button);
        grid->addWidget(button, row, 0);
        grid->addWidget(explanation, row, 1);
        ++row;
    }
    // No OK or Cancel button: Esc or the close box cancels.
    AddWhatsThisKey(this);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [] { ShowHelpTopic(kHelpReportSelection); });
}

void CReportSelectionDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnVisibleParent(this);
    // Focus given as the keyboard gives it, so that its frame shows from the start.
    setAttribute(Qt::WA_KeyboardFocusChange);
    QWidget* target = focusWidget() ? focusWidget() : buttons_[0];
    if (target) target->setFocus(Qt::TabFocusReason);
}

// The part of the parent that is on its screen, and the dialog in its middle but
// never above the top of that part or off the screen.
void CentreOnVisibleParent(QWidget* dialog) {
    QWidget* parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QScreen* screen = parent ? parent->screen() : dialog->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    // A frame just asked to maximise may not have its new size from the window
    // manager yet; it is about to fill the screen's free area.
    const bool fillsScreen = parent && (parent->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    const QRect visible = parent && !fillsScreen ? parent->frameGeometry().intersected(available) : available;
    const QRect area = visible.isEmpty() ? available : visible;
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(area.center());
    frame.moveTop(std::max(frame.top(), area.top()));
    if (frame.bottom() > available.bottom()) frame.moveBottom(available.bottom());
    if (frame.right() > available.right()) frame.moveRight(available.right());
    frame.moveTop(std::max(frame.top(), available.top()));
    frame.moveLeft(std::max(frame.left(), available.left()));
    dialog->move(frame.topLeft());
}

}  // namespace quillory::ui
