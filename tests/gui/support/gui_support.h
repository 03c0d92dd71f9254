// What the window tests share: a clean process state with a private profile, small
// directory trees, and a hand that answers modal dialogs.
#pragma once

#include <QElapsedTimer>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/report_options.h"
#include "ui/shell/quillory_app.h"

class QAction;

namespace quillory::guitest {

// Monday, December 14, 2026 10:05 UTC.
int64_t FixedNow();

// Resets the options and run state, fixes the clock, and gives the test its own
// empty profile file.
class CleanState {
public:
    CleanState();
    ~CleanState();
    std::unique_ptr<QSettings> NewProfile() const;
    QString ProfilePath() const;
    QString Path(const QString& relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;
};

// Writes files (relative path, content) below root, creating the directories.
void MakeFiles(const QString& root, const QList<QPair<QString, QByteArray>>& files);
// count empty files named f00000... in dir.
void MakeManyFiles(const QString& dir, int count);

QByteArray ReadAll(const QString& path);

// The longest time the event loop did not come back to its timers, twice: as the
// window thread's own work in one gap (what the code under test holds it up by,
// whatever else the machine runs) and on the clock (where a thread that waits on a
// lock shows, though other processes stretch it too).
class StallMeter : public QObject {
public:
    StallMeter();
    void Start();
    qint64 LongestMs() const { return longest_; }
    qint64 LongestWallMs() const { return longestWall_; }

    // The window thread's work in one gap must stay under this; a frozen window
    // shows seconds, so the clock's limit is generous against a loaded machine.
    static constexpr qint64 kStallLimitMs = 100;
    static constexpr qint64 kBlockedLimitMs = 2000;

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 cpuAt_ = 0;
    qint64 longest_ = 0;
    qint64 longestWall_ = 0;
};

// The item of the main window's menu with these texts (mnemonics included), or null.
QAction* MenuAction(ui::CMainFrame* frame, const QString& menu, const QString& item);

// Watches for modal dialogs while the test waits, records each one's text (a
// message box's text, else its title) and lets act answer it.
class ModalAnswerer : public QObject {
public:
    explicit ModalAnswerer(std::function<void(QWidget*)> act);
    const QStringList& Seen() const { return seen_; }

    // Answers a message box with one of its buttons.
    static std::function<void(QWidget*)> Press(QMessageBox::StandardButton button);

private:
    void Poll();

    std::function<void(QWidget*)> act_;
    QTimer timer_;
    QStringList seen_;
    QWidget* answering_ = nullptr;
};

// An interactive program without splash or start-up dialog, its window shown. Its
// finished reports are closed unsaved at the end.
struct Program {
    explicit Program(const CleanState& state);
    ~Program();
    ui::CMainFrame* Frame() { return app.MainFrame(); }

    ui::CQuilloryApp app;
    bool started = false;
};

}  // namespace quillory::guitest
