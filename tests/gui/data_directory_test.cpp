// The data directory (the README of Help > What's New?) is found from the place of
// the executable, whatever the install prefix, and in a build tree.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/shell/quillory_app.h"

using quillory::ui::CQuilloryApp;

class DataDirectoryTest : public QObject {
    Q_OBJECT

private slots:
    void foundBesideTheExecutable_data();
    void foundBesideTheExecutable();
    void theApplicationsOwnPlaceIsUsed();
};

void DataDirectoryTest::foundBesideTheExecutable_data() {
    QTest::addColumn<QStringList>("dirs");        // made below a temporary root
    QTest::addColumn<QString>("executableDir");
    QTest::addColumn<QString>("expected");        // empty: none found
    QTest::newRow("installed prefix") << QStringList{QStringLiteral("usr/bin"), QStringLiteral("usr/share/quillory")}
                                      << QStringLiteral("usr/bin") << QStringLiteral("usr/share/quillory");
    QTest::newRow("prefix with blanks") << QStringList{QStringLiteral("my apps/bin"), QStringLiteral("my apps/share/quillory")}
                                        << QStringLiteral("my apps/bin") << QStringLiteral("my apps/share/quillory");
    QTest::newRow("build tree") << QStringList{QStringLiteral("build/share/quillory")} << QStringLiteral("build")
                                << QStringLiteral("build/share/quillory");
    QTest::newRow("installed layout wins") << QStringList{QStringLiteral("p/bin/share/quillory"), QStringLiteral("p/share/quillory")}
                                           << QStringLiteral("p/bin") << QStringLiteral("p/share/quillory");
    QTest::newRow("missing") << QStringList{QStringLiteral("opt/bin")} << QStringLiteral("opt/bin") << QString();
    QTest::newRow("a file is no directory") << QStringList{QStringLiteral("q/bin"), QStringLiteral("q/share")}
                                            << QStringLiteral("q/bin") << QString();
}

void DataDirectoryTest::foundBesideTheExecutable() {
    QFETCH(QStringList, dirs);
    QFETCH(QString, executableDir);
    QFETCH(QString, expected);
    QTemporaryDir root;
    for (const QString& dir : dirs) QVERIFY(QDir(root.path()).mkpath(dir));
    if (QTest::currentDataTag() == QByteArray("a file is no directory")) {
        QFile file(root.filePath(QStringLiteral("q/share/quillory")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString found = CQuilloryApp::FindInstallPath(root.filePath(executableDir));
    QCOMPARE(found, expected.isEmpty() ? QString() : QDir::cleanPath(root.filePath(expected)));
}

// Qt takes the executable's place from /proc/self/exe, so a start through a
// symbolic link or from another working directory finds the same folder.
void DataDirectoryTest::theApplicationsOwnPlaceIsUsed() {
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    QVERIFY(!exe.isEmpty());
    QCOMPARE(QCoreApplication::applicationDirPath(), QFileInfo(exe).absolutePath());
}

QTEST_MAIN(DataDirectoryTest)
#include "data_directory_test.moc"
