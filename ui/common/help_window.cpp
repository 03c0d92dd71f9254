/*
 * Maps help topic numbers to pages built into the program and shows them in a single help window.
 * Instance() creates the window on demand. ShowPage() loads a page and attaches the window to any
 * open modal dialog, and the event filter detaches it again when that dialog hides or closes. The
 * help therefore stays usable while a dialog blocks the other windows.
 */
#include "ui/common/help_window.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "ui/common/pictures.h"

namespace quillory::ui {

QUrl HelpContentsUrl() { return QUrl(QStringLiteral("qrc:/help/contents.html")); }

// For example, topic 98333 becomes the resource ":/help/98333.html" and, if that exists, the URL
// "qrc:/help/98333.html".
QUrl HelpTopicUrl(int topic) {
    const QString path = QStringLiteral(":/help/%1.html").arg(topic);
    if (!QFile::exists(path)) return HelpContentsUrl();
    return QUrl(QStringLiteral("qrc") + path);
}

HelpWindow* HelpWindow::Instance() {
    // The window deletes itself on close, which turns the QPointer null, so the next call builds a
    // new window with an empty history.
    static QPointer<HelpWindow> window;
    if (!window) window = new HelpWindow;
    return window;
}

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Quillory Help"));
    setWindowIcon(ProgramIcon());
    browser_ = new QTextBrowser;
    browser_->setOpenExternalLinks(true);
    auto* bar = new QToolBar;
    QAction* contents = bar->addAction(tr("&Contents"));
    QAction* back = bar->addAction(tr("&Back"));
    QAction* forward = bar->addAction(tr("&Forward"));
    connect(contents, &QAction::triggered, this, [this] { ShowPage(HelpContentsUrl()); });
    connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    // Both start disabled until the browser reports a page to go back or forward to.
    back->setEnabled(false);
    forward->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(browser_);
    resize(640, 560);
    // Closed from the keyboard as other help and document windows are.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
}

void HelpWindow::ShowPage(const QUrl& url) {
    browser_->setSource(url);
    // Done before show() so the window already belongs to the modal dialog when it appears and can
    // take input.
    FollowModalDialog();
    show();
    raise();
    activateWindow();
}

void HelpWindow::FollowModalDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    // When the help window is itself the modal widget, its owner is left as it is.
    if (modal == this) return;
    SetOwner(modal);
    if (modal) modal->installEventFilter(this);
}

void HelpWindow::SetOwner(QWidget* owner) {
    if (parentWidget() == owner) return;
    const QRect place = geometry();
    const bool shown = isVisible();
    // setParent hides a widget, so the place and visibility saved above are restored.
    setParent(owner, Qt::Window);
    // An open window stays where it is; a new one is placed by the window manager.
    if (shown) {
        setGeometry(place);
        show();
    }
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    // The dialog is going: the help stays open on its own.
    if (watched == parentWidget() && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        watched->removeEventFilter(this);
        // If the closing dialog is still the active modal one, the window stands alone; otherwise
        // it follows whichever modal dialog is now active. Leaving the closing dialog also keeps
        // that dialog's deletion from deleting the help window as its child.
        SetOwner(QApplication::activeModalWidget() == watched ? nullptr : QApplication::activeModalWidget());
    }
    return QWidget::eventFilter(watched, event);
}

QUrl HelpWindow::CurrentPage() const { return browser_->source(); }

void ShowHelpTopic(int topic) { HelpWindow::Instance()->ShowPage(HelpTopicUrl(topic)); }
void ShowHelpContents() { HelpWindow::Instance()->ShowPage(HelpContentsUrl()); }

void AddWhatsThisKey(QWidget* window) {
    auto* key = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), window);
    // Does nothing when What's This? mode is already on.
    QObject::connect(key, &QShortcut::activated, window, [] {
        if (!QWhatsThis::inWhatsThisMode()) QWhatsThis::enterWhatsThisMode();
    });
}

}  // namespace quillory::ui
