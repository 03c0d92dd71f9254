// The single-instance socket talks to its own user only: a listener or a client of
// another local user is never trusted, and a folder another user planted where the
// socket would live is not used.
#include <sys/stat.h>
#include <unistd.h>

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/foreign_user.h"
#include "support/gui_support.h"
#include "support/real_program.h"
#include "ui/shell/single_instance.h"

using namespace quillory;
using namespace quillory::ui;

namespace {

// A folder that everyone may write in, as /tmp is, inside a test folder others may enter.
QString SharedFolder(const QTemporaryDir& dir) {
    chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString shared = dir.filePath(QStringLiteral("shared"));
    QDir().mkdir(shared);
    chmod(QFile::encodeName(shared).constData(), 01777);
    return shared;
}

QByteArray HandOverMessage(const QStringList& args) {
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << args;
    return message;
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void handOverGivesNothingToAForeignListener();
    void listenerIgnoresAForeignClient();
    void secondStartDoesNotTrustWhatAnotherUserPlanted_data();
    void secondStartDoesNotTrustWhatAnotherUserPlanted();
    void secondStartStillHandsOverToItsOwnUser();
};

void SingleInstanceTest::init() {
    if (!guitest::CanActAsAnotherUser() && QByteArray(QTest::currentTestFunction()) != "secondStartStillHandsOverToItsOwnUser")
        QSKIP("acting as another user needs root");
}

void SingleInstanceTest::handOverGivesNothingToAForeignListener() {
    QTemporaryDir dir;
    const QString socketPath = SharedFolder(dir) + QStringLiteral("/quillory.socket");
    guitest::ForeignListener trap(socketPath);
    QVERIFY(trap.Listening());
    SingleInstance instance(socketPath);
    QVERIFY(!instance.HandOver({QStringLiteral("/home/ann/private report.txt")}, 2000));
    // Nothing was sent: the path of the file stays with its user.
    QCOMPARE(trap.Received(), QByteArray());
}

void SingleInstanceTest::listenerIgnoresAForeignClient() {
    QTemporaryDir dir;
    const QString socketPath = SharedFolder(dir) + QStringLiteral("/quillory.socket");
    SingleInstance instance(socketPath);
    QVERIFY(instance.Listen());
    // As if the socket's own rights let everyone in: the peer's user still decides.
    chmod(QFile::encodeName(socketPath).constData(), 0777);
    QSignalSpy received(&instance, &SingleInstance::ArgumentsReceived);
    guitest::ForeignClient intruder(socketPath, HandOverMessage({QStringLiteral("/dev/zero")}));
    QTRY_VERIFY_WITH_TIMEOUT(intruder.Finished(), 30000);
    QCOMPARE(intruder.Outcome(), 'E');
    QCOMPARE(received.size(), 0);
}

void SingleInstanceTest::secondStartDoesNotTrustWhatAnotherUserPlanted_data() {
    QTest::addColumn<QString>("planted");
    // A shared runtime folder with another user's listener in it.
    QTest::newRow("shared XDG_RUNTIME_DIR") << QStringLiteral("shared runtime");
    // The fallback folder made in advance by another user, with a listener inside.
    QTest::newRow("foreign fallback folder") << QStringLiteral("folder");
    QTest::newRow("fallback folder a link to a foreign one") << QStringLiteral("link");
}

void SingleInstanceTest::secondStartDoesNotTrustWhatAnotherUserPlanted() {
    QFETCH(QString, planted);
    QTemporaryDir dir;
    const QString shared = SharedFolder(dir);
    const QString fallback = shared + QStringLiteral("/quillory-%1").arg(geteuid());
    QString trapFolder = shared;
    QList<QPair<QString, QString>> env = {{QStringLiteral("TMPDIR"), shared}};
    if (planted == QLatin1String("shared runtime")) {
        env << qMakePair(QStringLiteral("XDG_RUNTIME_DIR"), shared);
    } else {
        env << qMakePair(QStringLiteral("XDG_RUNTIME_DIR"), QString());
        trapFolder = shared + QStringLiteral("/foreign");
        QVERIFY(QDir().mkdir(trapFolder));
        QVERIFY(chown(QFile::encodeName(trapFolder).constData(), guitest::kForeignUser, guitest::kForeignUser) == 0);
        if (planted == QLatin1String("folder"))
            QVERIFY(QFile::rename(trapFolder, fallback));
        else
            QVERIFY(QFile::link(trapFolder, fallback));
        trapFolder = fallback;
    }
    guitest::ForeignListener trap(trapFolder + QStringLiteral("/quillory.socket"));
    QVERIFY(trap.Listening());

    QTemporaryDir files;
    guitest::MakeFiles(files.path(), {{QStringLiteral("mine.txt"), "a report\r\n"}});
    guitest::RealProgram program(QStringLiteral(QUILLORY_EXECUTABLE), {files.filePath(QStringLiteral("mine.txt"))}, env);
    // It starts its own window instead of handing the file over.
    QVERIFY(program.WaitForWindow());
    QCOMPARE(trap.Received(), QByteArray());
    const QFileInfo folder(fallback);
    if (planted == QLatin1String("shared runtime")) {
        // Its socket went into a private folder of its own.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(fallback + QStringLiteral("/quillory.socket")), 30000);
        QCOMPARE(folder.ownerId(), geteuid());
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());
    } else {
        // It says why it runs without the socket, and puts nothing in the planted folder.
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += program.Process().readAllStandardError()).contains("no single-instance socket"),
                                 30000);
        QCOMPARE(QDir(fallback).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("quillory.socket")});
    }
}

void SingleInstanceTest::secondStartStillHandsOverToItsOwnUser() {
    QTemporaryDir files;
    guitest::MakeFiles(files.path(), {{QStringLiteral("one.txt"), "one\r\n"}, {QStringLiteral("two.txt"), "two\r\n"}});
    guitest::RealProgram first(QStringLiteral(QUILLORY_EXECUTABLE), {files.filePath(QStringLiteral("one.txt"))});
    QVERIFY(first.WaitForWindow());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(first.RuntimeDir() + QStringLiteral("/quillory.socket")), 30000);
    QCOMPARE(guitest::SecondStart(first, QStringLiteral(QUILLORY_EXECUTABLE), {files.filePath(QStringLiteral("two.txt"))}),
             0);
    QCOMPARE(first.Process().state(), QProcess::Running);
}

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
