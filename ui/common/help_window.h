// Quillory's help: pages shipped inside the program, opened by topic number in one
// help window.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace quillory::ui {

inline constexpr int kHelpOverview = 98333;
inline constexpr int kHelpTechnicalSupport = 98329;
inline constexpr int kHelpFontSize = 98319;
inline constexpr int kHelpDateFormat = 98345;
inline constexpr int kHelpAdvancedOptions = 131236;
inline constexpr int kHelpReportSelection = 161793;

// The page of a topic number; the contents page for a number without one.
QUrl HelpTopicUrl(int topic);
QUrl HelpContentsUrl();

class HelpWindow : public QWidget {
    Q_OBJECT

public:
    // The one help window, created on first use.
    static HelpWindow* Instance();
    void ShowPage(const QUrl& url);
    QUrl CurrentPage() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HelpWindow();
    // A modal dialog blocks every window but its own: while one is open the help
    // window belongs to it, and goes back to standing alone when it closes.
    void FollowModalDialog();
    void SetOwner(QWidget* owner);

    QTextBrowser* browser_;
};

void ShowHelpTopic(int topic);
void ShowHelpContents();

// Shift+F1 in window starts What's This? mode: the next click on a control shows
// its help text in a pop-up.
void AddWhatsThisKey(QWidget* window);

}  // namespace quillory::ui
