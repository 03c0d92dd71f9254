/*
 * Runs the real executable as a separate process under the offscreen platform. HOME,
 * XDG_CONFIG_HOME, XDG_RUNTIME_DIR and TMPDIR all point into temporary folders that this object
 * owns. The folders are members declared before the QProcess, so they already exist when the
 * constructor starts the process. Open descriptors are inspected through /proc/<pid>/fd, which is
 * how WaitForWindow and the tests spot the work file. SecondStart reuses the first process's
 * environment and working folder, so a second start sees the same runtime folder.
 */
#include "support/real_program.h"

#include <signal.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace quillory::guitest {

RealProgram::RealProgram(const QString& executable, const QStringList& args,
                         const QList<QPair<QString, QString>>& env) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    environment.insert(QStringLiteral("TMPDIR"), tmp_.path());
    // An empty value removes the variable from the environment. Any other value overrides both the
    // inherited value and the private defaults set above.
    for (const auto& [name, value] : env) {
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    process_.setProcessEnvironment(environment);
    process_.setWorkingDirectory(home_.path());
    process_.start(executable, args);
}

RealProgram::~RealProgram() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        // The kill is followed by a bounded wait, so the temporary folders are removed only after
        // the process is gone.
        process_.waitForFinished(30000);
    }
}

QStringList RealProgram::NamelessFiles(const QString& folder) const {
    QStringList files;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(Pid()));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        // Linux shows an open file whose name was unlinked as its old path with " (deleted)"
        // appended.
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        // Appending '/' to folder stops a sibling folder with the same prefix (e.g. "/tmp/ab"
        // against "/tmp/a") from matching.
        if (target.startsWith(folder + QLatin1Char('/')) && target.endsWith(QStringLiteral(" (deleted)"))) files << target;
    }
    return files;
}

bool RealProgram::WaitForWindow() {
    if (!process_.waitForStarted(30000)) return false;
    // Polls 600 times at 50 ms intervals, about 30 seconds in all, and gives up early once the
    // program has ended.
    for (int i = 0; i < 600; ++i) {
        if (process_.state() == QProcess::NotRunning) return false;
        // The profile is saved through nameless files too: only the work file counts.
        const QStringList files = NamelessFiles(QStringLiteral(""));
        for (const QString& file : files)
            if (!file.startsWith(home_.path() + QLatin1Char('/'))) return true;
        QTest::qWait(50);
    }
    return false;
}

int SecondStart(RealProgram& first, const QString& executable, const QStringList& args) {
    QProcess second;
    second.setProcessEnvironment(first.Process().processEnvironment());
    second.setWorkingDirectory(first.Process().workingDirectory());
    second.start(executable, args);
    if (!second.waitForFinished(60000)) {
        second.kill();
        second.waitForFinished();
        return -1;
    }
    // A process that was killed or crashed is reported as -1, the same as a timeout.
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

}  // namespace quillory::guitest
