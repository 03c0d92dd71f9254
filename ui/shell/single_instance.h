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
    // The per-user socket in the user's private folder (PrivateSocketFolder); empty,
    // with the reason in problem, when no such folder can be had.
    static QString DefaultServerName(QString* problem = nullptr);

    explicit SingleInstance(QString serverName = DefaultServerName(), QObject* parent = nullptr);

    // Gives args to a running instance of this user; true when one took them. A
    // listener of another user is not one: nothing is sent to it.
    bool HandOver(const QStringList& args, int timeoutMs = 3000);
    // Becomes the running instance, answering this user's programs only. A socket left
    // by a crashed instance is replaced.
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
