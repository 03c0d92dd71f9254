// One interactive Quillory per user: a later start hands its arguments to the
// running one over a per-user local socket and ends.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

namespace quillory::ui {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The per-user socket: in $XDG_RUNTIME_DIR when there is one (private to the
    // user), else a name with the user id in the temporary folder.
    static QString DefaultServerName();

    explicit SingleInstance(QString serverName = DefaultServerName(), QObject* parent = nullptr);

    // Gives args to a running instance; true when one took them.
    bool HandOver(const QStringList& args, int timeoutMs = 3000);
    // Becomes the running instance. A socket left by a crashed instance is replaced.
    bool Listen();
    const QString& ServerName() const { return serverName_; }

signals:
    void ArgumentsReceived(const QStringList& args);

private:
    void OnNewConnection();

    QString serverName_;
    QLocalServer server_;
};

}  // namespace quillory::ui
