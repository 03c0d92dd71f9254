// The window opens only what it can show, and its work file never outlives it.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "support/gui_support.h"
#include "support/real_program.h"
#include "ui/shell/document_file.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/report_view.h"

using namespace quillory;
using namespace quillory::ui;
using guitest::ModalAnswerer;

namespace {

// The path of the built executable comes from the build, through the QUILLORY_EXECUTABLE macro.
const QString kExecutable = QStringLiteral(QUILLORY_EXECUTABLE);

// The FIFO is created with owner-only access and no writer, so opening it for reading would block.
bool MakeFifo(const QString& path) { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// A bound socket's file; the descriptor stays open for the test.
int MakeSocket(const QString& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // address is zero-filled, and at most size - 1 bytes are copied, so sun_path always stays
    // null-terminated.
    std::memcpy(address.sun_path, name.constData(), std::min<size_t>(name.size(), sizeof address.sun_path - 1));
    // The socket is bound but never listens. Only the socket file on disk matters to the test.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

QStringList Entries(const QString& dir) {
    // Hidden and system entries are included, so a socket or a dot-named leftover file is also
    // listed.
    return QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

class WindowOpenTest : public QObject {
    Q_OBJECT

private slots:
    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();
    void asksBeforeALargeFile();
    void largeFileLoadsWhenTheUserAgrees();
    void runningWindowSurvivesADeviceAndAFifoHandedOver();
    void fifoOnTheCommandLineDoesNotHangTheStart();
    void workFileNeverOutlivesTheWindow_data();
    void workFileNeverOutlivesTheWindow();
};

void WindowOpenTest::refusesWhatIsNotARegularFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("endless device") << QStringLiteral("/dev/zero") << QStringLiteral("/dev/zero is a device; only regular files can be opened.");
    QTest::newRow("FIFO without a writer") << QStringLiteral("fifo") << QStringLiteral("%1 is a FIFO; only regular files can be opened.");
    QTest::newRow("socket") << QStringLiteral("socket") << QStringLiteral("%1 is a socket; only regular files can be opened.");
    QTest::newRow("directory") << QStringLiteral("folder") << QStringLiteral("%1 is a directory; only regular files can be opened.");
}

void WindowOpenTest::refusesWhatIsNotARegularFile() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    guitest::CleanState state;
    guitest::Program program(state);
    QVERIFY(program.started);
    // Every row creates all three special files. The row's name then picks which one is opened.
    QVERIFY(MakeFifo(state.Path(QStringLiteral("fifo"))));
    const int socketFd = MakeSocket(state.Path(QStringLiteral("socket")));
    QVERIFY(QDir().mkdir(state.Path(QStringLiteral("folder"))));
    // /dev/zero is used as given. Any other name is resolved inside the test's temporary folder.
    const QString path = name.startsWith(QLatin1Char('/')) ? name : state.Path(name);

    ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::Ok));
    QVERIFY(!program.app.OpenDocumentFile(path));
    // Exactly one dialog must appear. For rows whose message holds %1, the full path is filled in
    // before comparing.
    QCOMPARE(answerer.Seen(), QStringList{message.contains(QLatin1String("%1")) ? message.arg(path) : message});
    QVERIFY(program.Frame()->Views().isEmpty());
    // A refused file must not be added to the recent-files list.
    QVERIFY(program.app.Recent().Entries().isEmpty());
    close(socketFd);
}

void WindowOpenTest::asksBeforeALargeFile() {
    guitest::CleanState state;
    guitest::Program program(state);
    QVERIFY(program.started);
    const QString path = state.Path(QStringLiteral("huge.txt"));
    QFile huge(path);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // The size is one byte over kLargeDocumentBytes, the smallest size that must trigger the
    // question.
    QVERIFY(huge.resize(kLargeDocumentBytes + 1));  // sparse: nothing is written
    huge.close();
    ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::No));
    QVERIFY(!program.app.OpenDocumentFile(path));
    QCOMPARE(answerer.Seen().size(), 1);
    QVERIFY(answerer.Seen().constFirst().startsWith(path + QStringLiteral(" is 32 MB.")));
    QVERIFY(answerer.Seen().constFirst().endsWith(QStringLiteral("Open it anyway?")));
    QVERIFY(program.Frame()->Views().isEmpty());
    // The work file carries reports the user already agreed to: no question.
    QByteArray bytes;
    // With false as the fourth argument, the file is read without asking. The count of dialogs
    // seen stays at one.
    QVERIFY(ReadDocumentFile(nullptr, path, false, bytes));
    QCOMPARE(bytes.size(), kLargeDocumentBytes + 1);
    QCOMPARE(answerer.Seen().size(), 1);
}

void WindowOpenTest::largeFileLoadsWhenTheUserAgrees() {
    guitest::CleanState state;
    guitest::MakeFiles(state.Path(QString()), {{QStringLiteral("big.txt"), "line 1\r\nline 2\r\n"}});
    const QString path = state.Path(QStringLiteral("big.txt"));
    const struct {
        QMessageBox::StandardButton answer;
        bool read;
    } cases[] = {{QMessageBox::Yes, true}, {QMessageBox::No, false}};
    for (const auto& c : cases) {
        ModalAnswerer answerer(ModalAnswerer::Press(c.answer));
        QByteArray bytes;
        QCOMPARE(ReadDocumentFile(nullptr, path, true, bytes, 10), c.read);
        QCOMPARE(answerer.Seen().size(), 1);
        QCOMPARE(bytes, c.read ? QByteArray("line 1\r\nline 2\r\n") : QByteArray());
    }
}

// A second start hands the running window a device and a FIFO: it says no to each
// and goes on serving, as the last hand-over shows.
void WindowOpenTest::runningWindowSurvivesADeviceAndAFifoHandedOver() {
    QTemporaryDir files;
    guitest::MakeFiles(files.path(), {{QStringLiteral("first.txt"), "first\r\n"}, {QStringLiteral("last.txt"), "last\r\n"}});
    const QString fifo = files.filePath(QStringLiteral("some.fifo"));
    QVERIFY(MakeFifo(fifo));
    guitest::RealProgram first(kExecutable, {files.filePath(QStringLiteral("first.txt"))});
    QVERIFY(first.WaitForWindow());
    // The socket file shows that the first window is ready to accept a second start.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(first.RuntimeDir() + QStringLiteral("/quillory.socket")), 30000);
    // The regular file comes last. Its success shows the window is still serving after the device
    // and the FIFO.
    for (const QString& path : {QStringLiteral("/dev/zero"), fifo, files.filePath(QStringLiteral("last.txt"))}) {
        // A second start must exit with 0 even when it hands over a file that the first window
        // refuses.
        QCOMPARE(guitest::SecondStart(first, kExecutable, {path}), 0);
        QCOMPARE(first.Process().state(), QProcess::Running);
    }
}

// Started on a FIFO, the window tells the user instead of waiting for a writer: its
// event loop runs, so a second start is answered.
void WindowOpenTest::fifoOnTheCommandLineDoesNotHangTheStart() {
    QTemporaryDir files;
    guitest::MakeFiles(files.path(), {{QStringLiteral("other.txt"), "other\r\n"}});
    const QString fifo = files.filePath(QStringLiteral("some.fifo"));
    QVERIFY(MakeFifo(fifo));
    guitest::RealProgram first(kExecutable, {fifo});
    // WaitForWindow succeeds only once the work file is held, so opening the FIFO did not block
    // the start.
    QVERIFY(first.WaitForWindow());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(first.RuntimeDir() + QStringLiteral("/quillory.socket")), 30000);
    QCOMPARE(guitest::SecondStart(first, kExecutable, {files.filePath(QStringLiteral("other.txt"))}), 0);
}

void WindowOpenTest::workFileNeverOutlivesTheWindow_data() {
    QTest::addColumn<int>("signal");
    // Both a signal that can be caught and one that cannot must leave nothing behind.
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGKILL") << int(SIGKILL);
}

void WindowOpenTest::workFileNeverOutlivesTheWindow() {
    QFETCH(int, signal);
    QTemporaryDir files;
    guitest::MakeFiles(files.path(), {{QStringLiteral("report.txt"), "report\r\n"}});
    guitest::RealProgram program(kExecutable, {files.filePath(QStringLiteral("report.txt"))});
    QVERIFY(program.WaitForWindow());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(program.RuntimeDir() + QStringLiteral("/quillory.socket")), 30000);
    // The work file is held open in the runtime folder, but has no name there.
    const QStringList held = program.NamelessFiles(program.RuntimeDir());
    // On failure, the message lists whatever deleted files are held, joined by '|'.
    QVERIFY2(held.size() == 1, qPrintable(held.join(QLatin1Char('|'))));
    // The socket is the only name in the runtime folder: the work file is held open but has no
    // name there.
    QCOMPARE(Entries(program.RuntimeDir()), QStringList{QStringLiteral("quillory.socket")});
    QVERIFY(Entries(program.TmpDir()).isEmpty());

    QVERIFY(::kill(static_cast<pid_t>(program.Pid()), signal) == 0);
    QVERIFY(program.Process().waitForFinished(30000));
    // QProcess reports any death by signal as CrashExit, with either signal.
    QCOMPARE(program.Process().exitStatus(), QProcess::CrashExit);
    // What is left is the socket a later start replaces; no work file anywhere.
    QCOMPARE(Entries(program.RuntimeDir()), QStringList{QStringLiteral("quillory.socket")});
    QVERIFY(Entries(program.TmpDir()).isEmpty());
}

QTEST_MAIN(WindowOpenTest)
#include "window_open_test.moc"
