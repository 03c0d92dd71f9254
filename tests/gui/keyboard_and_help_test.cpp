// The keyboard and the help of the windows: mnemonics and Tab order in the dialogs,
// Return in Report Selection, Ctrl+W and Ctrl+F4, What's This? and F1 over a modal
// dialog.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "core/globals.h"
#include "support/gui_support.h"
#include "ui/dialogs/dialog_keyboard.h"
#include "ui/dialogs/directory_tree_ctrl.h"
#include "ui/dialogs/edit_file_types_dlg.h"
#include "ui/dialogs/file_types.h"
#include "ui/dialogs/report_options_dlgs.h"
#include "ui/dialogs/small_option_dialogs.h"
#include "ui/common/help_window.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/report_selection_dlg.h"
#include "ui/shell/report_view.h"

using namespace quillory;
using namespace quillory::ui;

namespace {

// Drives the program's dialogs and main frame with simulated keys and clicks under QtTest to check
// keyboard access and help: mnemonics, Tab order, Return on a focused button, the close keys,
// What's This and F1. A Dialogs fixture builds a clean state holding a one-directory tree, makes
// the directory tree control list only that tree, points every base directory into it, and then
// opens any dialog named by DialogName. AddDialogRows feeds those names to the data-driven slots.
// Helpers read a control's shown text, walk the focus chain as Tab would, and find a visible
// What's This popup among the top-level windows. Each slot builds its own fixture or
// guitest::Program, and cleanup turns What's This off after every slot.
enum class DialogName { FileListing, DirectorySize, LargeFiles, DeletionCandidates, TimeRange, Growth, EditFileTypes,
                        FontSize, DateFormat, Advanced };

// Every dialog with mnemonics, over a small tree.
struct Dialogs {
    // Builds in this order: the tree directory under the clean state, a volume source that lists
    // only root as a fixed volume, every kind's base directory at root/alpha, the file types
    // parsed from the options, and last a fresh profile.
    Dialogs() {
        root = state.Path(QStringLiteral("tree"));
        QDir(root).mkpath(QStringLiteral("alpha"));
        CDirectoryTreeCtrl::VolumeSource source;
        // The lambda captures this and reads root on every call, so the source must not outlive
        // the fixture; the destructor clears it.
        source.TopLevel = [this] { return std::vector<TopLevelVolume>{{root.toStdString(), VolumeKind::Fixed}}; };
        CDirectoryTreeCtrl::SetDefaultVolumeSource(source);
        Options().SetBaseDirectoryOfAll((root + "/alpha").toStdString());
        ParseFileTypes(Options().FileListing.Filetypes, FileTypes());
        profile = state.NewProfile();
    }
    // Resets the default volume source to empty, so no later fixture or test lists this tree
    // through the lambda's stale this.
    ~Dialogs() { CDirectoryTreeCtrl::SetDefaultVolumeSource({}); }

    // Each dialog is returned as an owned QDialog built on the shared Options() record and this
    // profile. Edit File Types takes only the profile. Advanced breaks out of the switch, so the
    // single return after it also serves any value outside the enum, which opens Advanced Options.
    std::unique_ptr<QDialog> Open(DialogName name) {
        switch (name) {
        case DialogName::FileListing: return std::make_unique<CFileListingDlg>(Options(), *profile);
        case DialogName::DirectorySize: return std::make_unique<CDirectorySizeDlg>(Options(), *profile);
        case DialogName::LargeFiles: return std::make_unique<CLargeFilesDlg>(Options(), *profile);
        case DialogName::DeletionCandidates: return std::make_unique<CDeletionCandidatesDlg>(Options(), *profile);
        case DialogName::TimeRange: return std::make_unique<CTimeRangeDlg>(Options(), *profile);
        case DialogName::Growth: return std::make_unique<CGrowthDlg>(Options(), *profile);
        case DialogName::EditFileTypes: return std::make_unique<CEditFileTypesDlg>(*profile);
        case DialogName::FontSize: return std::make_unique<CFontSizeDlg>(Options(), *profile);
        case DialogName::DateFormat: return std::make_unique<CDateFormatDlg>(Options(), *profile);
        case DialogName::Advanced: break;
        }
        return std::make_unique<CAdvancedOptionsDlg>(Options(), *profile);
    }

    // Declared first, so it is built before and destroyed after root and profile, which both come
    // from it.
    guitest::CleanState state;
    QString root;
    // Every dialog receives this profile by reference, so no dialog may outlive the fixture that
    // owns it.
    std::unique_ptr<QSettings> profile;
};

// Adds one row per dialog, named by its title, with the enum stored as an int that each slot casts
// back with static_cast.
void AddDialogRows() {
    QTest::addColumn<int>("name");
    const std::pair<DialogName, const char*> rows[] = {
        {DialogName::FileListing, "File Listing Options"},   {DialogName::DirectorySize, "Directory Size"},
        {DialogName::LargeFiles, "Large Files"},              {DialogName::DeletionCandidates, "Deletion Candidates"},
        {DialogName::TimeRange, "Time Range"},                {DialogName::Growth, "Growth"},
        {DialogName::EditFileTypes, "Edit File Types"},
        {DialogName::FontSize, "Font Size"},                  {DialogName::DateFormat, "Date Format"},
        {DialogName::Advanced, "Advanced Options"},
    };
    for (const auto& [name, title] : rows) QTest::newRow(title) << static_cast<int>(name);
}

// Uses a button's text when the control is a button and otherwise reads it as a QLabel, so callers
// pass only buttons or labels.
QString ShownText(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    return qobject_cast<QLabel*>(control)->text();
}

// The next widget Tab reaches after widget.
QWidget* NextByTab(QWidget* widget) {
    // Follows nextInFocusChain and skips widgets whose policy lacks Qt::TabFocus. When no other
    // widget takes Tab, the walk comes back round and returns the starting widget itself.
    QWidget* next = widget->nextInFocusChain();
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    return next;
}

// Qt shows What's This text in a top-level window of its class QWhatsThat. Returns the first such
// window that is visible, or null when none is shown.
QWidget* WhatsThisPopup() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->inherits("QWhatsThat")) return top;
    }
    return nullptr;
}

}  // namespace

// Each private slot is a test function. A slot ending in _data fills the rows that its namesake
// reads with QFETCH.
class KeyboardAndHelpTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void mnemonicsAreUniquePerDialog_data() { AddDialogRows(); }
    void mnemonicsAreUniquePerDialog();
    void tabFollowsTheTreeThenTheFileType();
    void returnPressesTheFocusedSelectionButton_data();
    void returnPressesTheFocusedSelectionButton();
    void closeKeysCloseTheActiveReportWithItsQuestion_data();
    void closeKeysCloseTheActiveReportWithItsQuestion();
    void whatsThisClickShowsThePopup_data();
    void whatsThisClickShowsThePopup();
    void helpOverAModalDialogBelongsToIt();
    void keysCloseTheHelpWindow_data();
    void keysCloseTheHelpWindow();
    void ctrlQQuitsLikeExit();
    void dialogsHaveNoMinimiseOrMaximise_data() { AddDialogRows(); }
    void dialogsHaveNoMinimiseOrMaximise();
};

// Runs after every slot: it leaves What's This mode if a slot left it on and hides any shown text,
// so neither the mode nor a popup carries into the next slot and misleads WhatsThisPopup there.
void KeyboardAndHelpTest::cleanup() {
    if (QWhatsThis::inWhatsThisMode()) QWhatsThis::leaveWhatsThisMode();
    QWhatsThis::hideText();
}

void KeyboardAndHelpTest::mnemonicsAreUniquePerDialog() {
    QFETCH(int, name);
    Dialogs dialogs;
    std::unique_ptr<QDialog> dialog = dialogs.Open(static_cast<DialogName>(name));
    const QList<QWidget*> controls = MnemonicControls(dialog.get());
    // A dialog with fewer than four mnemonic controls fails here, so an empty or near-empty list
    // cannot pass the checks that follow.
    QVERIFY(controls.size() >= 4);
    // Every control that has a letter or digit gets a key of its own; it shares one
    // only when every letter and digit of its text is taken (the key then moves
    // between the controls that share it).
    QSet<QChar> used;
    QList<QWidget*> sharing;
    for (QWidget* control : controls) {
        const QString text = ShownText(control);
        const QChar key = MnemonicOf(text);
        // A text counts as reachable when it holds an ASCII letter or digit. Only a text with none
        // of these may lack a key.
        const bool reachable =
            std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; });
        QVERIFY2(!key.isNull() || !reachable, qPrintable(QStringLiteral("%1 has no key").arg(text)));
        if (key.isNull()) continue;
        // The first control to claim a key owns it. Any later control with the same key is listed
        // as sharing and checked in the next loop.
        if (used.contains(key)) {
            sharing << control;
        } else {
            used.insert(key);
        }
    }
    // A sharing control passes only when every ASCII letter or digit of its text is already in
    // used. For example, "OK" may share 'o' only if 'k' is also taken.
    for (QWidget* control : sharing) {
        const QString text = ShownText(control);
        for (QChar c : text) {
            if (c.isLetterOrNumber() && c.unicode() < 128)
                QVERIFY2(used.contains(c.toLower()), qPrintable(QStringLiteral("%1 could have '%2'").arg(text).arg(c)));
        }
    }
    // The same key for the same command in every dialog.
    for (QWidget* control : controls) {
        // Removing the & marks finds the command whatever key it has. Only then is the mark
        // required to sit before B.
        if (ShownText(control).remove(QLatin1Char('&')) == QLatin1String("Save as Batch File..."))
            QCOMPARE(ShownText(control), QStringLiteral("Save as &Batch File..."));
    }
    // Alt+letter reaches the control.
    dialog->show();
    // The dialog must be the active window, or the Alt key click would not reach its mnemonics.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    for (QWidget* control : controls) {
        auto* check = qobject_cast<QAbstractButton*>(control);
        const QChar key = MnemonicOf(ShownText(control));
        // Only an enabled, checkable button whose key is a letter is tried, and only the first
        // such button.
        if (!check || !check->isCheckable() || !check->isEnabled() || key.isNull() || !key.isLetter()) continue;
        const bool before = check->isChecked();
        QTest::keyClick(dialog.get(), key.toLatin1(), Qt::AltModifier);
        // The mnemonic may just move the focus to the box or may also toggle it, and this
        // condition accepts either result.
        QVERIFY2(check->hasFocus() || check->isChecked() != before, qPrintable(ShownText(control)));
        break;
    }
}

void KeyboardAndHelpTest::tabFollowsTheTreeThenTheFileType() {
    Dialogs dialogs;
    CFileListingDlg dialog(Options(), *dialogs.profile);
    // Checks one Tab hop at a time from the tree: first the path box, then the file-type combo,
    // then Customize.
    QWidget* afterTree = NextByTab(dialog.Tree());
    QCOMPARE(afterTree, static_cast<QWidget*>(dialog.PathBox()));
    QCOMPARE(NextByTab(dialog.PathBox()), static_cast<QWidget*>(dialog.FileTypeCombo()));
    QCOMPARE(NextByTab(dialog.FileTypeCombo()), static_cast<QWidget*>(dialog.CustomizeButton()));
    // And through to OK, every control once.
    const QList<QWidget*> order = LayoutTabOrder(&dialog);
    // A set built from the order has as many members as the list only when no widget appears
    // twice.
    QCOMPARE(QSet<QWidget*>(order.begin(), order.end()).size(), order.size());
    // indexOf gives -1 for a widget not in the order, so a missing OK also fails this comparison.
    QVERIFY(order.indexOf(dialog.OkButton()) > order.indexOf(dialog.CustomizeButton()));
}

void KeyboardAndHelpTest::returnPressesTheFocusedSelectionButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    // Keypad Enter carries KeypadModifier, as it would from a real keypad, so both accept keys are
    // covered.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void KeyboardAndHelpTest::returnPressesTheFocusedSelectionButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    guitest::CleanState state;
    CReportSelectionDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The focus shows from the start, on the first button.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.Button(ReportKind::FileListing)));
    // The dialog must carry the keyboard-focus-change attribute from the start, so the focus mark
    // shows before any key is pressed.
    QVERIFY(dialog.testAttribute(Qt::WA_KeyboardFocusChange));
    // Two Tabs from the File Listing button must reach Large Files, so exactly one button lies
    // between them in the tab order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.Button(ReportKind::LargeFiles)));
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    // The accepted kind must be the focused button's kind, Large Files here, and not the first
    // button's.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.ChosenKind(), ReportKind::LargeFiles);
}

void KeyboardAndHelpTest::closeKeysCloseTheActiveReportWithItsQuestion_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
    QTest::newRow("Ctrl+F4") << QKeySequence(Qt::CTRL | Qt::Key_F4);
}

void KeyboardAndHelpTest::closeKeysCloseTheActiveReportWithItsQuestion() {
    QFETCH(QKeySequence, keys);
    guitest::CleanState state;
    guitest::Program program(state);
    QVERIFY(program.started);
    CMainFrame* frame = program.Frame();
    // Two views are added so that one remains after the close. The second is the active one, which
    // the question below names Report2.
    for (int i = 0; i < 2; ++i) {
        CQuilloryView* view = frame->CreateReportView(ReportKind::FileListing);
        view->setPlainText(QStringLiteral("a report"));
        frame->AddView(view);
    }
    // Only the active view is modified, so the close key must raise exactly one question.
    frame->ActiveView()->document()->setModified(true);
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    // Answers No to each modal box and records its text, so the view closes without saving.
    guitest::ModalAnswerer answerer(guitest::ModalAnswerer::Press(QMessageBox::No));
    QTest::keySequence(frame, keys);
    // QTRY_COMPARE waits, because the view may close only after the key event has returned.
    QTRY_COMPARE(frame->Views().size(), 1);
    QCOMPARE(answerer.Seen(), QStringList{QStringLiteral("Save changes to Report2?")});
    QCOMPARE(frame->ActiveView()->Title(), QStringLiteral("Report1"));
}

void KeyboardAndHelpTest::whatsThisClickShowsThePopup_data() {
    QTest::addColumn<int>("where");
    // where chooses the target: 0 is a frame toolbar button, 1 is the Network button of Large
    // Files, and 2 is the first button of Font Size, with the mode entered through Shift+F1.
    QTest::newRow("a toolbar button of the frame") << 0;
    QTest::newRow("a control of an options dialog") << 1;
    QTest::newRow("a button of a small dialog, by Shift+F1") << 2;
}

void KeyboardAndHelpTest::whatsThisClickShowsThePopup() {
    QFETCH(int, where);
    Dialogs dialogs;
    guitest::Program program(dialogs.state);
    QVERIFY(program.started);
    std::unique_ptr<QDialog> dialog;
    QWidget* target = nullptr;
    if (where == 0) {
        QToolBar* bar = program.Frame()->findChild<QToolBar*>(QStringLiteral("MainToolBar"));
        QVERIFY(bar);
        // The widget for the toolbar's first action is the tool button that shows it.
        target = bar->widgetForAction(bar->actions().constFirst());
        QVERIFY(QTest::qWaitForWindowExposed(program.Frame()));
    } else {
        dialog = dialogs.Open(where == 1 ? DialogName::LargeFiles : DialogName::FontSize);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        // The dialog is cast to the options base only in row 1, where it is Large Files. For Font
        // Size the first button found is used.
        target = where == 1 ? static_cast<QWidget*>(static_cast<COptionsDlgBase*>(dialog.get())->NetworkButton())
                            : dialog->findChildren<QAbstractButton*>().constFirst();
    }
    // A target without What's This text would show no popup, so this precondition is checked
    // before the click.
    QVERIFY(target && !target->whatsThis().isEmpty());
    if (where == 2) {
        // In this row the dialog itself must enter the mode on Shift+F1. The other rows enter it
        // directly.
        QTest::keyClick(dialog.get(), Qt::Key_F1, Qt::ShiftModifier);
    } else {
        QWhatsThis::enterWhatsThisMode();
    }
    QVERIFY(QWhatsThis::inWhatsThisMode());
    QTest::mouseClick(target, Qt::LeftButton);
    QTRY_VERIFY(WhatsThisPopup());
    // The click that shows the text must also end the mode.
    QVERIFY(!QWhatsThis::inWhatsThisMode());
}

void KeyboardAndHelpTest::helpOverAModalDialogBelongsToIt() {
    Dialogs dialogs;
    auto dialog = dialogs.Open(DialogName::DateFormat);
    dialog->setModal(true);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // The dialog must be the active modal window before F1, so that the help window opens while
    // the dialog blocks other windows.
    QCOMPARE(QApplication::activeModalWidget(), dialog.get());
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    HelpWindow* help = HelpWindow::Instance();
    QTRY_VERIFY(help->isVisible());
    // A window of the modal dialog's own is not blocked by it.
    QCOMPARE(help->parentWidget(), dialog.get());
    QVERIFY(help->isWindow());
    // The page must be the one named for this dialog, matched by the end of its URL.
    QVERIFY(help->CurrentPage().toString().endsWith(QStringLiteral("98345.html")));
    dialog->reject();
    // Once the dialog is rejected, the help window loses it as parent but stays shown. QTRY waits
    // for the reparenting.
    QTRY_VERIFY(help->parentWidget() == nullptr);
    QVERIFY(help->isVisible());
    help->close();
}

// Reuses the Ctrl+W and Ctrl+F4 rows of the report-close test.
void KeyboardAndHelpTest::keysCloseTheHelpWindow_data() { closeKeysCloseTheActiveReportWithItsQuestion_data(); }

void KeyboardAndHelpTest::keysCloseTheHelpWindow() {
    QFETCH(QKeySequence, keys);
    // The Ctrl+F4 row is replaced by Escape, so the keys tried here are Ctrl+W and Escape.
    if (keys == QKeySequence(Qt::CTRL | Qt::Key_F4)) keys = QKeySequence(Qt::Key_Escape);
    ShowHelpContents();
    // QPointer turns null if the window is deleted when it closes. The last check accepts that as
    // closed.
    QPointer<HelpWindow> help = HelpWindow::Instance();
    QVERIFY(QTest::qWaitForWindowActive(help));
    // Sends the keys to the focused widget when there is one, where a real key press would go.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : help.data();
    QTest::keySequence(target, keys);
    QTRY_VERIFY(!help || !help->isVisible());
}

void KeyboardAndHelpTest::ctrlQQuitsLikeExit() {
    guitest::CleanState state;
    guitest::Program program(state);
    QVERIFY(program.started);
    CMainFrame* frame = program.Frame();
    CQuilloryView* view = frame->CreateReportView(ReportKind::FileListing);
    frame->AddView(view);
    view->insertPlainText(QStringLiteral("edited"));
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    // Exactly one Closed emission must follow the single Ctrl+Q.
    QSignalSpy closed(frame, &CMainFrame::Closed);
    guitest::ModalAnswerer answerer(guitest::ModalAnswerer::Press(QMessageBox::No));
    // The checks follow with no wait, so both the save question and Closed must happen while the
    // key is handled.
    QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : frame,
                       QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(answerer.Seen(), QStringList{QStringLiteral("Save changes to Report1?")});
    QCOMPARE(closed.size(), 1);
}

void KeyboardAndHelpTest::dialogsHaveNoMinimiseOrMaximise() {
    QFETCH(int, name);
    Dialogs dialogs;
    std::unique_ptr<QDialog> dialog = dialogs.Open(static_cast<DialogName>(name));
    // Read before show, so the help-button hint after show can be compared with the dialog's own
    // setting.
    const bool contextHelp = dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const Qt::WindowFlags flags = dialog->windowFlags();
    // With CustomizeWindowHint set, only the listed button hints apply: close must be present, and
    // minimise and maximise must be absent.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(flags.testFlag(Qt::WindowContextHelpButtonHint), contextHelp);
}

QTEST_MAIN(KeyboardAndHelpTest)
#include "keyboard_and_help_test.moc"
