// The splash screen shown while the program starts: our own picture, centred,
// gone after its timer or at the first key press or mouse click (which it eats).
#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace quillory::ui {

class CSplashWindow : public QWidget {
    Q_OBJECT

public:
    // Shows the splash unless it is disabled or one is shown already.
    static void ShowSplashScreen(QWidget* mainFrame);
    static void EnableSplashScreen(bool enable);
    static CSplashWindow* Current();
    static void HideSplashScreen();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CSplashWindow(QWidget* mainFrame);
    ~CSplashWindow() override;

    QPixmap picture_;
    QTimer timer_;
    bool shownOnce_ = false;
    QWidget* mainFrame_;
};

}  // namespace quillory::ui
