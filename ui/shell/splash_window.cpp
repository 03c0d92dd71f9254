#include "ui/shell/splash_window.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScreen>

#include "ui/common/pictures.h"

namespace quillory::ui {

namespace {
bool gSplashEnabled = false;
CSplashWindow* gSplash = nullptr;
constexpr int kSplashMs = 1000;
}  // namespace

void CSplashWindow::EnableSplashScreen(bool enable) { gSplashEnabled = enable; }
CSplashWindow* CSplashWindow::Current() { return gSplash; }

void CSplashWindow::ShowSplashScreen(QWidget* mainFrame) {
    if (!gSplashEnabled || gSplash) return;
    gSplash = new CSplashWindow(mainFrame);
    gSplash->show();
    gSplash->repaint();
}

void CSplashWindow::HideSplashScreen() {
    if (!gSplash) return;
    CSplashWindow* splash = gSplash;
    gSplash = nullptr;
    splash->hide();
    if (splash->mainFrame_) splash->mainFrame_->update();
    splash->deleteLater();
}

CSplashWindow::CSplashWindow(QWidget* mainFrame)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(SplashPicture()),
      mainFrame_(mainFrame) {
    setObjectName(QStringLiteral("SplashWindow"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    // Whatever the window system draws first is the picture, not a plain colour.
    QPalette palette;
    palette.setBrush(QPalette::Window, picture_);
    setPalette(palette);
    setAutoFillBackground(true);
    setFixedSize(picture_.size());
    setCursor(Qt::ArrowCursor);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    timer_.setSingleShot(true);
    timer_.setInterval(kSplashMs);
    connect(&timer_, &QTimer::timeout, this, &CSplashWindow::HideSplashScreen);
    // Every key and click of the program passes here first while the splash shows.
    qApp->installEventFilter(this);
}

CSplashWindow::~CSplashWindow() {
    qApp->removeEventFilter(this);
    if (gSplash == this) gSplash = nullptr;
}

void CSplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
    // The second counts from when the picture is on the screen: the window system
    // may take a while to map the window at start-up.
    if (!timer_.isActive() && !shownOnce_) {
        shownOnce_ = true;
        timer_.start();
    }
}

bool CSplashWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
        if (gSplash == this && isVisible()) {
            HideSplashScreen();
            return true;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillory::ui
