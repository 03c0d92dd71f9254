/*
 * Keeps one running instance per user. A later start connects to a socket in the user's private
 * folder, checks that the listener belongs to the same user, sends its arguments as a
 * QDataStream-encoded QStringList, and waits for a one-byte acknowledgement. The running instance
 * drops connections from other users, replies once a whole list has arrived, and emits
 * ArgumentsReceived.
 */
#include "ui/shell/single_instance.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include "platform/user_socket.h"

namespace quillory::ui {

namespace {
constexpr char kAcknowledge = 'A';
}

QString SingleInstance::DefaultServerName(QString* problem) {
    const SocketFolder folder = PrivateSocketFolder();
    // A folder with a problem yields an empty name, which makes HandOver and Listen return false
    // at once.
    if (!folder.Problem.empty()) {
        if (problem)
            *problem = QStringLiteral("%1: %2").arg(QFile::decodeName(folder.Path.c_str()),
                                                    QString::fromLocal8Bit(folder.Problem.c_str()));
        return {};
    }
    return QDir(QFile::decodeName(folder.Path.c_str())).filePath(QStringLiteral("quillory.socket"));
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
}

bool SingleInstance::HandOver(const QStringList& args, int timeoutMs) {
    if (serverName_.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    // The owner check comes before any write, so the arguments never reach another user's
    // listener.
    if (!PeerIsThisUser(static_cast<int>(socket.socketDescriptor()))) return false;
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
    if (serverName_.isEmpty()) return false;
    // Only this user may connect.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (server_.listen(serverName_)) return true;
    // A leftover socket file makes listen fail with AddressInUseError, so the file is removed and
    // listen is tried exactly once more.
    if (server_.serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(serverName_);
        return server_.listen(serverName_);
    }
    return false;
}

void SingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (!PeerIsThisUser(static_cast<int>(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            // The transaction rolls back a partial read, so a list split across several readyRead
            // signals is decoded only once it is complete.
            in.startTransaction();
            QStringList args;
            in >> args;
            if (!in.commitTransaction()) return;  // wait for the rest
            // The acknowledgement is flushed before the signal is emitted, so the sender's reply
            // does not wait on the slots connected here.
            socket->putChar(kAcknowledge);
            socket->flush();
            emit ArgumentsReceived(args);
        });
    }
}

}  // namespace quillory::ui
