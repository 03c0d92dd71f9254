#include "ui/shell/single_instance.h"

#include <unistd.h>

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>

namespace quillory::ui {

namespace {
constexpr char kAcknowledge = 'A';
}

QString SingleInstance::DefaultServerName() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) return QDir(runtime).filePath(QStringLiteral("quillory.socket"));
    return QStringLiteral("quillory-%1").arg(getuid());
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
}

bool SingleInstance::HandOver(const QStringList& args, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << args;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // Taken only when the running instance says so; a hung one is not trusted.
    if (!socket.waitForReadyRead(timeoutMs)) return false;
    char reply = 0;
    return socket.getChar(&reply) && reply == kAcknowledge;
}

bool SingleInstance::Listen() {
    // Only this user may connect.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (server_.listen(serverName_)) return true;
    if (server_.serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(serverName_);
        return server_.listen(serverName_);
    }
    return false;
}

void SingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.startTransaction();
            QStringList args;
            in >> args;
            if (!in.commitTransaction()) return;  // wait for the rest
            socket->putChar(kAcknowledge);
            socket->flush();
            emit ArgumentsReceived(args);
        });
    }
}

}  // namespace quillory::ui
