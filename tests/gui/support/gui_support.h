// What the window tests share: a clean process state with a private profile, small
// directory trees, and a hand that answers modal dialogs.
#pragma once

#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/report_options.h"
#include "ui/shell/quillory_app.h"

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
