// The frame's commands: actions with their status texts and tooltips, the menus
// (report-only menus and items appear while a report window is active), the
// toolbar and the status bar.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "core/report_kinds.h"
#include "ui/shell/picture_commands.h"
#include "ui/shell/find_dialog.h"
#include "ui/shell/main_frame.h"
#include "ui/common/pictures.h"
#include "ui/shell/report_view.h"

namespace quillory::ui {

namespace {

// A command's prompt: the status-bar text before "\n", the tooltip after it.
void SetPrompt(QAction* action, const QString& prompt) {
    // Splits on the first newline only: "Create a new report\nNew" gives the status text "Create a
    // new report" and the tooltip "New". With no newline, as in "Open this document", the whole
    // prompt becomes the status text and the tooltip is left as it was. An empty prompt, as Stop
    // passes, leaves an empty status text, so What's This? is empty too.
    const qsizetype split = prompt.indexOf(QLatin1Char('\n'));
    action->setStatusTip(split < 0 ? prompt : prompt.left(split));
    if (split >= 0) action->setToolTip(prompt.mid(split + 1));
    // What's This? on a toolbar button or menu item tells what the command does.
    action->setWhatsThis(action->statusTip());
}

// The desktop's keys for a standard command, with the program's own keys first.
QList<QKeySequence> Keys(QKeySequence::StandardKey standard, QList<QKeySequence> own = {}) {
    // The program's own keys come first and the desktop's are appended only when not already
    // present. For example, own {Ctrl+N} plus a desktop binding of Ctrl+N gives Ctrl+N once. Order
    // matters because QAction::setShortcuts takes the first key as the primary one, and that is
    // the key the menus display.
    for (const QKeySequence& key : QKeySequence::keyBindings(standard)) {
        if (!own.contains(key)) own.append(key);
    }
    return own;
}

// Any commands_ slot that was never assigned is an empty std::function; this guard turns such a
// command into a no-op instead of a throw of std::bad_function_call.
void Call(const std::function<void()>& command) {
    if (command) command();
}

}  // namespace

QAction* CMainFrame::MakeAction(const QString& text, const QString& prompt, const QList<QKeySequence>& keys,
                               std::function<void()> slot) {
    // The action is owned by the frame and added to the frame itself, so its shortcut works
    // anywhere in the window. This holds even for commands that sit in no menu or toolbar, such as
    // Stop.
    auto* action = new QAction(text, this);
    SetPrompt(action, prompt);
    if (!keys.isEmpty()) action->setShortcuts(keys);
    // The slot is moved into the lambda. An empty slot, as the Toolbar and Status Bar toggles
    // pass, makes triggering do nothing; those two actions work through their toggled connections
    // instead.
    connect(action, &QAction::triggered, this, [slot = std::move(slot)] { Call(slot); });
    addAction(action);
    return action;
}

void CMainFrame::CreateActions() {
    // SetPictures must run last, because it sets icons on actions from every group, including each
    // kind action. The menus and toolbar also read these action pointers, so they can only be
    // built after this.
    CreateFileActions();
    CreateEditActions();
    CreateViewActions();
    CreateWindowActions();
    CreateNewReportActions();
    CreateHelpActions();
    SetPictures();
}

// File: new, open, close, save, printing, the recent files and exit.
void CMainFrame::CreateFileActions() {
    // Each command stores the closure, not the commands_ member itself, so a FileNew assigned
    // after this call is still the one that runs.
    newAct_ = MakeAction(tr("&New..."), QStringLiteral("Create a new report\nNew"), Keys(QKeySequence::New, {QKeySequence(Qt::CTRL | Qt::Key_N)}),
                   [this] { Call(commands_.FileNew); });
    openAct_ = MakeAction(tr("&Open..."), QStringLiteral("Open an existing document\nOpen"),
                    Keys(QKeySequence::Open, {QKeySequence(Qt::CTRL | Qt::Key_O)}),
                    [this] { Call(commands_.FileOpen); });
    // Ctrl+W and Ctrl+F4 close the active report window, asking to save it first.
    closeAct_ = MakeAction(tr("&Close"), QStringLiteral("Close the active document\nClose"),
                     Keys(QKeySequence::Close, {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)}),
                     [this] { mdiArea_->closeActiveSubWindow(); });
    // With no active report this does nothing; UpdateMenus also hides and disables Save then.
    saveAct_ = MakeAction(tr("&Save"), QStringLiteral("Save the active document\nSave"),
                    Keys(QKeySequence::Save, {QKeySequence(Qt::CTRL | Qt::Key_S)}), [this] {
                        if (CQuilloryView* view = ActiveView()) view->Save();
                    });
    saveAsAct_ = MakeAction(tr("Save &As..."), QStringLiteral("Save the active document with a new name\nSave As"), {},
                      [this] {
                          if (CQuilloryView* view = ActiveView()) view->SaveAs();
                      });
    pageSetupAct_ = MakeAction(tr("Page Set&up..."), QStringLiteral("Change the printing options\nPage Setup"), {},
                         [this] {
                             // Each open view re-applies its paper wrap after the Page Setup
                             // command returns, whether or not anything changed in it.
                             Call(commands_.PageSetup);
                             // Open reports wrap at the new paper width at once, as they print.
                             for (CQuilloryView* view : Views()) view->ApplyPaperWrap();
                         });
    printPreviewAct_ = MakeAction(tr("Print Pre&view"), QStringLiteral("Display full pages\nPrint Preview"), {},
                            [this] { Call(commands_.PrintPreview); });
    printAct_ = MakeAction(tr("&Print..."), QStringLiteral("Print the active document\nPrint"),
                     Keys(QKeySequence::Print, {QKeySequence(Qt::CTRL | Qt::Key_P)}),
                     [this] { Call(commands_.Print); });
    // This disabled placeholder is the only recent-file item shown while the list is empty;
    // RefreshRecentFiles switches between it and the real entries.
    recentEmptyAct_ = new QAction(tr("Recent File"), this);
    recentEmptyAct_->setEnabled(false);
    // A fixed pool of kMaxEntries actions is made once. RefreshRecentFiles later fills and hides
    // them rather than creating new ones.
    for (int i = 0; i < RecentFiles::kMaxEntries; ++i) {
        auto* action = new QAction(this);
        action->setStatusTip(QStringLiteral("Open this document"));
        // The path is read from the action's data when it is triggered, so it is always the path
        // the latest refresh put there, not a value taken now.
        connect(action, &QAction::triggered, this, [this, action] {
            if (commands_.OpenRecent) commands_.OpenRecent(action->data().toString());
        });
        recentActs_.append(action);
    }
    // Uses close() rather than quitting directly, so the frame's own close handling decides
    // whether the program ends.
    exitAct_ = MakeAction(tr("E&xit"), QStringLiteral("Quit the application; prompts to save documents\nExit"),
                    Keys(QKeySequence::Quit, {QKeySequence(Qt::CTRL | Qt::Key_Q)}),
                    [this] { close(); });
}

// Edit: undo, the clipboard, select all and find, on the active report.
void CMainFrame::CreateEditActions() {
    // Wraps a no-argument view member so it acts on whichever report is active when triggered, and
    // does nothing when none is. The QPlainTextEdit members passed below convert to CQuilloryView
    // members because the view derives from it.
    auto withView = [this](void (CQuilloryView::*member)()) {
        return [this, member] {
            if (CQuilloryView* view = ActiveView()) (view->*member)();
        };
    };
    // These keys are listed in full without Keys(), so no desktop bindings are added to them.
    undoAct_ = MakeAction(tr("&Undo"), QStringLiteral("Undo the last action\nUndo"),
                    {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)},
                    withView(&QPlainTextEdit::undo));
    cutAct_ = MakeAction(tr("Cu&t"), QStringLiteral("Cut the selection and put it on the Clipboard\nCut"),
                   {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
                   withView(&QPlainTextEdit::cut));
    copyAct_ = MakeAction(tr("&Copy"), QStringLiteral("Copy the selection and put it on the Clipboard\nCopy"),
                    {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)},
                    withView(&QPlainTextEdit::copy));
    pasteAct_ = MakeAction(tr("&Paste"), QStringLiteral("Insert Clipboard contents\nPaste"),
                     {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
                     withView(&QPlainTextEdit::paste));
    // textCursor() returns a copy, but the copy still edits the same document. With no selection,
    // removeSelectedText changes nothing.
    deleteAct_ = MakeAction(tr("&Delete"), QStringLiteral("Erase the selection\nErase"), {QKeySequence(Qt::Key_Delete)},
                      [this] {
                          if (CQuilloryView* view = ActiveView()) view->textCursor().removeSelectedText();
                      });
    selectAllAct_ = MakeAction(tr("Select A&ll"), QStringLiteral("Select the entire document\nSelect All"),
                         {QKeySequence(Qt::CTRL | Qt::Key_A)}, withView(&QPlainTextEdit::selectAll));
    findAct_ = MakeAction(tr("&Find..."), QStringLiteral("Find the specified text\nFind"),
                    Keys(QKeySequence::Find, {QKeySequence(Qt::CTRL | Qt::Key_F)}), [this] { ShowFind(); });
    // F3 repeats the last search with the dialog's current text and options; see FindNext.
    findNextAct_ = MakeAction(tr("F&ind Next"), QStringLiteral("Repeat the last action\nRepeat"),
                        Keys(QKeySequence::FindNext, {QKeySequence(Qt::Key_F3)}), [this] { FindNext(); });
}

// View and Options: the bars, and the settings of new reports.
void CMainFrame::CreateViewActions() {
    // Both bar toggles start checked to match bars that are visible. The toolbar's link to its bar
    // is made in CreateToolBar, since that bar does not exist yet here.
    toolbarAct_ = MakeAction(tr("&Toolbar"), QStringLiteral("Show or hide the toolbar\nToggle ToolBar"), {}, {});
    toolbarAct_->setCheckable(true);
    toolbarAct_->setChecked(true);
    statusBarAct_ = MakeAction(tr("&Status Bar"), QStringLiteral("Show or hide the status bar\nToggle StatusBar"), {}, {});
    statusBarAct_->setCheckable(true);
    statusBarAct_->setChecked(true);
    // toggled fires both for a click and for a setChecked call that changes the state, so the bar
    // always follows the check mark.
    connect(statusBarAct_, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });

    fontSizeAct_ = MakeAction(tr("&Font Size..."), QStringLiteral("Change the font size used for new reports\nFont Size"),
                        {}, [this] { Call(commands_.FontSize); });
    dateFormatAct_ = MakeAction(tr("&Date Format..."),
                          QStringLiteral("Change the date format used for new reports\nDate Format"), {},
                          [this] { Call(commands_.DateFormat); });
    advancedAct_ = MakeAction(tr("&Advanced..."), QStringLiteral("Change advanced program settings\nAdvanced"), {},
                        [this] { Call(commands_.Advanced); });
}

// Window: arranging and switching the report windows.
void CMainFrame::CreateWindowActions() {
    // Cascade goes through CascadeWindows, which widens windows back to their page width after Qt
    // cascades them. Tile uses Qt's layout as it stands.
    cascadeAct_ = MakeAction(tr("&Cascade"), QStringLiteral("Arrange windows so they overlap\nCascade Windows"), {},
                       [this] { CascadeWindows(); });
    tileAct_ = MakeAction(tr("&Tile"), QStringLiteral("Arrange windows as non-overlapping tiles\nTile Windows"), {},
                    [this] { mdiArea_->tileSubWindows(); });
    arrangeAct_ = MakeAction(tr("&Arrange Icons"), QStringLiteral("Arrange icons at the bottom of the window\nArrange Icons"),
                       {}, [this] { ArrangeIcons(); });
    // F6 and Shift+F6 step through the report windows in the area's activation order.
    nextPaneAct_ = MakeAction(tr("Next Pane"), QStringLiteral("Switch to the next window pane\nNext Pane"),
                        {QKeySequence(Qt::Key_F6)}, [this] { mdiArea_->activateNextSubWindow(); });
    prevPaneAct_ = MakeAction(tr("Previous Pane"), QStringLiteral("Switch back to the previous window pane\nPrevious Pane"),
                        {QKeySequence(Qt::SHIFT | Qt::Key_F6)}, [this] { mdiArea_->activatePreviousSubWindow(); });
}

// One New command per report kind, in the order of its rows.
void CMainFrame::CreateNewReportActions() {
    // Each row's Latin-1 prompt serves as both the status text and the menu text. The part after
    // the newline becomes the label: "Status text\nName" gives "Name". With no newline, indexOf
    // gives -1 and mid(0) uses the whole prompt.
    for (const ReportKindRow& row : kReportKinds) {
        const ReportKind kind = row.Kind;
        const QString prompt = QString::fromLatin1(row.Prompt);
        QAction* action = MakeAction(prompt.mid(prompt.indexOf(QLatin1Char('\n')) + 1), prompt, {},
                               [this, kind] {
                                   if (commands_.NewReport) commands_.NewReport(kind);
                               });
        // kindActs_ is indexed by the kind's integer value, so it needs a slot for every kind in
        // kReportKinds.
        kindActs_[static_cast<int>(kind)] = action;
    }
}

// Esc, Help and What's This?.
void CMainFrame::CreateHelpActions() {
    // Stop has no prompt and sits in no menu shown here. Its Escape key works only because
    // MakeAction adds it to the frame.
    escapeAct_ = MakeAction(tr("Stop"), QString(), {QKeySequence(Qt::Key_Escape)}, [this] { Call(commands_.Escape); });
    helpAct_ = MakeAction(tr("Help"), QStringLiteral("Display help for current task or command\nHelp"),
                    {QKeySequence(Qt::Key_F1)}, [this] { Call(commands_.Help); });
    contextHelpAct_ = MakeAction(tr("What's This?"),
                           QStringLiteral("Display help for clicked on buttons, menus and windows\nHelp"),
                           {QKeySequence(Qt::SHIFT | Qt::Key_F1)}, [this] { Call(commands_.ContextHelp); });
}

// The pictures Quillory draws itself take the palette's colours: drawn again when
// the palette changes (a desktop turned dark).
void CMainFrame::SetPictures() {
    // Only sets icons, so calling it again, for example after the palette changes, replaces each
    // icon without side effects.
    newAct_->setIcon(CommandIcon("document-new"));
    openAct_->setIcon(CommandIcon("document-open"));
    saveAct_->setIcon(CommandIcon("document-save"));
    // The two print commands prefer the desktop theme's icon and fall back to a picture Quillory
    // draws.
    printPreviewAct_->setIcon(QIcon::fromTheme(QStringLiteral("document-print-preview"), PrintPreviewIcon()));
    printAct_->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), PrintIcon()));
    undoAct_->setIcon(CommandIcon("edit-undo"));
    cutAct_->setIcon(CommandIcon("edit-cut"));
    copyAct_->setIcon(CommandIcon("edit-copy"));
    pasteAct_->setIcon(CommandIcon("edit-paste"));
    findAct_->setIcon(CommandIcon("edit-find"));
    findNextAct_->setIcon(CommandIcon("go-down-search"));
    fontSizeAct_->setIcon(FontSizeIcon());
    dateFormatAct_->setIcon(DateFormatIcon());
    for (const ReportKindRow& row : kReportKinds) kindActs_[static_cast<int>(row.Kind)]->setIcon(KindIcon(row.Kind));
    contextHelpAct_->setIcon(CommandIcon("help-contextual"));
}

void CMainFrame::CreateMenus() {
    QMenuBar* bar = menuBar();
    bar->setWhatsThis(tr("The menus hold every command of Quillory. The Edit and Window menus appear while a "
                         "report window is open."));
    fileMenu_ = bar->addMenu(tr("&File"));
    fileMenu_->addAction(newAct_);
    fileMenu_->addAction(openAct_);
    fileMenu_->addAction(closeAct_);
    fileMenu_->addAction(saveAct_);
    fileMenu_->addAction(saveAsAct_);
    fileMenu_->addSeparator();
    fileMenu_->addAction(pageSetupAct_);
    fileMenu_->addAction(printPreviewAct_);
    fileMenu_->addAction(printAct_);
    fileMenu_->addSeparator();
    // The placeholder and every pool action are always in the menu; only their visibility changes
    // later.
    fileMenu_->addAction(recentEmptyAct_);
    for (QAction* action : recentActs_) fileMenu_->addAction(action);
    recentSeparator_ = fileMenu_->addSeparator();
    fileMenu_->addAction(exitAct_);
    // Runs once the pool is in the menu, so the first view of the File menu already matches the
    // stored list.
    RefreshRecentFiles();

    editMenu_ = bar->addMenu(tr("&Edit"));
    editMenu_->addAction(undoAct_);
    editMenu_->addSeparator();
    editMenu_->addAction(cutAct_);
    editMenu_->addAction(copyAct_);
    editMenu_->addAction(pasteAct_);
    editMenu_->addAction(deleteAct_);
    editMenu_->addSeparator();
    editMenu_->addAction(selectAllAct_);
    editMenu_->addSeparator();
    editMenu_->addAction(findAct_);
    editMenu_->addAction(findNextAct_);

    viewMenu_ = bar->addMenu(tr("&View"));
    viewMenu_->addAction(toolbarAct_);
    viewMenu_->addAction(statusBarAct_);
    AddPictureCommands(this, viewMenu_, commands_.NewReport);

    optionsMenu_ = bar->addMenu(tr("&Options"));
    optionsMenu_->addAction(fontSizeAct_);
    optionsMenu_->addAction(dateFormatAct_);
    optionsMenu_->addAction(advancedAct_);

    windowMenu_ = bar->addMenu(tr("&Window"));
    // The Window menu is rebuilt each time it opens, so its list of windows is current. The call
    // just below fills it once so it is not empty before then.
    connect(windowMenu_, &QMenu::aboutToShow, this, &CMainFrame::UpdateWindowMenu);
    UpdateWindowMenu();

    helpMenu_ = bar->addMenu(tr("&Help"));
    // The item holds a pointer to the commands_ member and dereferences it on each trigger, so a
    // command assigned later is still called. These items bypass MakeAction, so they get no
    // shortcuts and are not added to the frame.
    auto helpItem = [this](const QString& text, const QString& prompt, std::function<void()>* command) {
        QAction* action = helpMenu_->addAction(text);
        SetPrompt(action, prompt);
        connect(action, &QAction::triggered, this, [command] { Call(*command); });
        return action;
    };
    helpItem(tr("Quillory &Overview"), QStringLiteral("Display an overview of Quillory"), &commands_.HelpOverview);
    // Items with a newline also get a tooltip; the others only set a status text.
    helpItem(tr("&Help Topics"), QStringLiteral("Opens Help\nHelp Topics"), &commands_.HelpTopics);
    helpItem(tr("&Contents and Index"), QStringLiteral("List Help topics\nHelp Topics"), &commands_.HelpIndex);
    helpMenu_->addSeparator();
    helpItem(tr("&What's New? (README.md)"), QStringLiteral("Open the README.md file"), &commands_.Readme);
    helpMenu_->addSeparator();
    helpItem(tr("&Technical Support"), QStringLiteral("How to obtain technical support for Quillory"),
             &commands_.TechnicalSupport);
    helpItem(tr("&Go to Quillory's Web Page"), QStringLiteral("Open Quillory's web page in your browser"),
             &commands_.WebPage);
    helpMenu_->addSeparator();
    helpItem(tr("&About Quillory..."),
             QStringLiteral("Display program information, version number and copyright\nAbout"), &commands_.About);
}

void CMainFrame::CreateToolBar() {
    toolBar_ = addToolBar(tr("Toolbar"));
    // QMainWindow::saveState and restoreState identify toolbars by their object name.
    toolBar_->setObjectName(QStringLiteral("MainToolBar"));
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setWhatsThis(tr("The toolbar: the most used commands. Point at a button to see its name."));
    toolBar_->addAction(newAct_);
    toolBar_->addAction(openAct_);
    toolBar_->addAction(saveAct_);
    toolBar_->addSeparator();
    toolBar_->addAction(printAct_);
    toolBar_->addAction(printPreviewAct_);
    // This separator is kept so UpdateMenus can hide it together with the print buttons.
    printGroupSeparator_ = toolBar_->addSeparator();
    toolBar_->addAction(cutAct_);
    toolBar_->addAction(copyAct_);
    toolBar_->addAction(pasteAct_);
    toolBar_->addAction(undoAct_);
    toolBar_->addSeparator();
    toolBar_->addAction(findAct_);
    toolBar_->addAction(findNextAct_);
    toolBar_->addSeparator();
    toolBar_->addAction(fontSizeAct_);
    toolBar_->addAction(dateFormatAct_);
    toolBar_->addSeparator();
    // One button per report kind, in kindActs_ index order.
    for (QAction* action : kindActs_) toolBar_->addAction(action);
    toolBar_->addSeparator();
    toolBar_->addAction(contextHelpAct_);
    connect(toolbarAct_, &QAction::toggled, toolBar_, &QToolBar::setVisible);
    // Setting the check to the value it already has emits no toggled signal, so these two
    // connections cannot feed each other in a loop.
    connect(toolBar_, &QToolBar::visibilityChanged, toolbarAct_, [this](bool visible) {
        // Hiding the whole window also hides the bar; only the user's choice counts.
        if (isVisible()) toolbarAct_->setChecked(visible);
    });
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    auto indicator = [bar](const QString& text) {
        auto* label = new QLabel(text);
        label->setAlignment(Qt::AlignCenter);
        // The widest text, "SCRL", plus 8 pixels is the minimum width of all three labels, so the
        // panels stay the same size.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setEnabled(false);
        // Permanent widgets sit at the right of the bar and are not covered by temporary messages
        // such as status tips.
        bar->addPermanentWidget(label);
        return label;
    };
    capsIndicator_ = indicator(QStringLiteral("CAP"));
    numIndicator_ = indicator(QStringLiteral("NUM"));
    scrollIndicator_ = indicator(QStringLiteral("SCRL"));
    bar->setWhatsThis(tr("The status bar: what a command does while you point at it, the progress of a "
                         "report being made, and whether Caps Lock, Num Lock and Scroll Lock are on."));
    bar->showMessage(QStringLiteral("For Help, press F1"));
    // The idle text comes back whenever no command's text is shown.
    connect(bar, &QStatusBar::messageChanged, this, [bar](const QString& text) {
        // An empty message means the last text was cleared, for example when the pointer leaves a
        // menu item. Re-showing the idle text re-enters this handler with non-empty text, so it
        // stops there.
        if (text.isEmpty()) bar->showMessage(QStringLiteral("For Help, press F1"));
    });
}

// For example, a single entry "/a/b/report.txt" makes the first action read "&1 report.txt", with
// the full path as its data and status text. The remaining pool actions and the placeholder are
// hidden. Entries beyond the pool's size are not shown.
void CMainFrame::RefreshRecentFiles() {
    const QStringList& entries = recent_.Entries();
    recentEmptyAct_->setVisible(entries.isEmpty());
    for (int i = 0; i < recentActs_.size(); ++i) {
        QAction* action = recentActs_[i];
        const bool used = i < entries.size();
        action->setVisible(used);
        if (!used) continue;
        action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(entries[i]).fileName()));
        action->setData(entries[i]);
        action->setStatusTip(entries[i]);
    }
}

void CMainFrame::UpdateMenus() {
    CQuilloryView* view = ActiveView();
    const bool hasView = view != nullptr;
    // The report-only menus and items of a report window.
    editMenu_->menuAction()->setVisible(hasView);
    windowMenu_->menuAction()->setVisible(hasView);
    // Hidden actions disappear from the toolbar as well, since it shows the same QAction objects.
    // Qt also does not trigger an invisible action by its shortcut.
    for (QAction* action : {closeAct_, saveAct_, saveAsAct_, printPreviewAct_, printAct_}) action->setVisible(hasView);
    // Without the print buttons their two separators would stand side by side.
    printGroupSeparator_->setVisible(hasView);
    // A hidden command leaves the toolbar too; the edit and find buttons stay, grey.
    const bool selection = hasView && view->textCursor().hasSelection();
    saveAct_->setEnabled(hasView);
    saveAsAct_->setEnabled(hasView);
    closeAct_->setEnabled(hasView);
    printAct_->setEnabled(hasView);
    printPreviewAct_->setEnabled(hasView);
    // The margins and paper are read by a report being written.
    pageSetupAct_->setEnabled(!ReportRunning());
    cutAct_->setEnabled(selection);
    copyAct_->setEnabled(selection);
    deleteAct_->setEnabled(selection);
    // Paste depends only on having a view, not on what the clipboard holds.
    pasteAct_->setEnabled(hasView);
    undoAct_->setEnabled(hasView && view->document()->isUndoAvailable());
    selectAllAct_->setEnabled(hasView);
    findAct_->setEnabled(hasView);
    findNextAct_->setEnabled(hasView);
    cascadeAct_->setEnabled(hasView);
    tileAct_->setEnabled(hasView);
    arrangeAct_->setEnabled(hasView);
    nextPaneAct_->setEnabled(hasView);
    prevPaneAct_->setEnabled(hasView);
    UpdateCaption();
}

void CMainFrame::UpdateCaption() {
    CQuilloryView* view = ActiveView();
    // "[*]" shows whether the active report is saved; Qt also marks it there itself
    // while a report window is maximised.
    caption_ = view ? QStringLiteral("Quillory - %1[*]").arg(view->Title()) : QStringLiteral("Quillory");
    setWindowTitle(caption_);
    setWindowModified(view && view->document()->isModified());
}

void CMainFrame::UpdateWindowMenu() {
    // clear() deletes the per-window actions the menu created last time, along with their
    // connections. The shared actions are owned by the frame and are only removed from the menu.
    windowMenu_->clear();
    windowMenu_->addAction(cascadeAct_);
    windowMenu_->addAction(tileAct_);
    windowMenu_->addAction(arrangeAct_);
    const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList();
    if (windows.isEmpty()) return;
    windowMenu_->addSeparator();
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* sub = windows[i];
        auto* view = qobject_cast<CQuilloryView*>(sub->widget());
        const QString title = view ? view->Title() : sub->windowTitle();
        // Only the first nine windows get a number with a mnemonic: the first, titled "Sales",
        // reads "&1 Sales". From the tenth on, the title stands alone.
        QAction* action = windowMenu_->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(title) : title);
        action->setCheckable(true);
        action->setChecked(sub == mdiArea_->activeSubWindow());
        // The sub-window is the connection's context, so the connection ends if the window is
        // destroyed before the menu is rebuilt.
        connect(action, &QAction::triggered, sub, [this, sub] { mdiArea_->setActiveSubWindow(sub); });
    }
}

void CMainFrame::SetRunningState(bool running) {
    // One report at a time, and its options stay as they were while it runs.
    for (QAction* action : {newAct_, fontSizeAct_, dateFormatAct_, advancedAct_, pageSetupAct_})
        action->setEnabled(!running);
    for (QAction* action : kindActs_) action->setEnabled(!running);
}

// Minimised report windows lined up along the bottom of the area.
void CMainFrame::ArrangeIcons() {
    // Minimised windows are placed left to right along the viewport's bottom edge, each advancing
    // x by its width. For example, two 160-pixel-wide windows 30 high in a 500-high viewport go to
    // (0,470) and (160,470). The row never wraps.
    int x = 0;
    const int bottom = mdiArea_->viewport()->height();
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        if (!sub->isMinimized()) continue;
        sub->move(x, bottom - sub->height());
        x += sub->width();
    }
}

void CMainFrame::ShowFind() {
    // The dialog and its connection are created only once; later calls reuse them.
    if (!findDialog_) {
        findDialog_ = new FindDialog(this);
        connect(findDialog_, &FindDialog::FindNextRequested, this, [this] {
            CQuilloryView* view = ActiveView();
            if (!view) return;
            // The message of a search started here belongs to the dialog, and the
            // keyboard comes back to it: keys meant for Find must never edit the report.
            view->FindText(findDialog_->Text(), findDialog_->Flags(), findDialog_->WrapAround(), findDialog_);
            // The dialog is checked again after FindText, which uses it as the parent of its
            // messages, before it is raised.
            if (findDialog_ && findDialog_->isVisible()) {
                findDialog_->raise();
                findDialog_->activateWindow();
            }
        });
    }
    if (CQuilloryView* view = ActiveView()) {
        const QString selected = view->textCursor().selectedText();
        // selectedText marks line breaks with U+2029, so only a selection within one paragraph
        // pre-fills the search text.
        if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) findDialog_->SetText(selected);
    }
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
    findDialog_->FocusWhat();
}

void CMainFrame::FindNext() {
    CQuilloryView* view = ActiveView();
    if (!view) return;
    // With no dialog yet, or an empty search text, the dialog opens instead of searching.
    if (!findDialog_ || findDialog_->Text().isEmpty()) {
        ShowFind();
        return;
    }
    // Unlike the dialog's own Find Next, no dialog is passed here, and focus stays with the
    // report.
    view->FindText(findDialog_->Text(), findDialog_->Flags(), findDialog_->WrapAround());
}

}  // namespace quillory::ui
