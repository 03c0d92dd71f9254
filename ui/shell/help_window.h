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

private:
    HelpWindow();
    QTextBrowser* browser_;
};

void ShowHelpTopic(int topic);
void ShowHelpContents();

}  // namespace quillory::ui
