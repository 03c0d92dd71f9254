#include "ui/shell/report_selection_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include "core/globals.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/shell/help_window.h"
#include "ui/shell/pictures.h"

namespace quillory::ui {

namespace {

struct Choice {
    ReportKind Kind;
    const char* Text;
    const char* Explanation;
    const char* WhatsThis;
};

constexpr Choice kChoices[] = {
    {ReportKind::FileListing, "File Listing", "<-- Generate a listing of files based on your specifications.",
     "Lists the files of a directory (and, if you like, its subdirectories) that match a file type you "
     "choose, with the columns you choose."},
    {ReportKind::DirectorySize, "Directory Size Report", "<-- Find out how much disk space each directory is occupying.",
     "Shows the space each directory takes, either one line per top-level directory with everything below "
     "it, or one line for every directory of the tree."},
    {ReportKind::LargeFiles, "Large Files Report", "<-- List all files larger than a given size.",
     "Lists the files whose size is equal to or greater than a size you give."},
    {ReportKind::DeletionCandidates, "Deletion Candidates Report", "<-- Find out which files you may be able to delete.",
     "Lists temporary files, backups and other files that you may be able to delete."},
    {ReportKind::TimeRange, "Time Range Report", "<-- List files within a given date/time range.",
     "Lists the files whose last-modified, last-accessed or creation time lies between two dates and times."},
    {ReportKind::Growth, "Growth Report", "<-- See what grew since the last scan, and who owns the space.",
     "Scans a directory, compares it with an earlier scan of it from the history and shows the directories, "
     "large files and owners whose space changed."},
};

}  // namespace

CReportSelectionDlg::CReportSelectionDlg(QWidget* parent) : QDialog(parent, DialogFrame()) {
    setObjectName(QStringLiteral("ReportSelectionDlg"));
    setWindowTitle(QStringLiteral("Report Selection"));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(14);
    grid->addWidget(new QLabel(QStringLiteral("Choose the type of report you wish to create...")), 0, 0, 1, 2);
    QString widest;
    for (const Choice& choice : kChoices) {
        const QString text = QString::fromLatin1(choice.Text);
        if (fontMetrics().horizontalAdvance(text) > fontMetrics().horizontalAdvance(widest)) widest = text;
    }
    int row = 1;
    for (const Choice& choice : kChoices) {
        const QString text = QString::fromLatin1(choice.Text);
        auto* button = new QPushButton;
        const QPixmap picture = KindPicture(choice.Kind, text, widest);
        // The picture carries the name; the text stays for screen readers.
        button->setIcon(QIcon(picture));
        button->setIconSize(picture.deviceIndependentSize().toSize());
        button->setAccessibleName(text);
        button->setToolTip(text);
        button->setWhatsThis(QString::fromLatin1(choice.WhatsThis));
        // Return and keypad Enter press the button that has the focus.
        button->setAutoDefault(true);
        buttons_[static_cast<int>(choice.Kind)] = button;
        const ReportKind kind = choice.Kind;
        connect(button, &QPushButton::clicked, this, [this, kind] {
            chosen_ = kind;
            Run().ReportKind = kind;
            accept();
        });
        auto* explanation = new QLabel(QString::fromLatin1(choice.Explanation));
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
