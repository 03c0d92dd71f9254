// The real quillory executable started as a window (offscreen) in a private setting:
// its own profile folder, runtime folder and temporary folder.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace quillory::guitest {

class RealProgram {
public:
    // env: variables to set ("" as value removes one) over the private defaults.
    RealProgram(const QString& executable, const QStringList& args, const QList<QPair<QString, QString>>& env = {});
    ~RealProgram();

    QProcess& Process() { return process_; }
    qint64 Pid() const { return process_.processId(); }
    // Where the defaults point: XDG_RUNTIME_DIR (mode 0700) and TMPDIR.
    QString RuntimeDir() const { return runtime_.path(); }
    QString TmpDir() const { return tmp_.path(); }
    // The files this process holds open that have no name left in folder or below
    // ("... (deleted)"): its work file once the window is up, in the runtime folder.
    QStringList NamelessFiles(const QString& folder) const;
    // Waits until the window has started (it holds its work file); false if the
    // program ended instead.
    bool WaitForWindow();

private:
    QTemporaryDir home_;
    QTemporaryDir runtime_;
    QTemporaryDir tmp_;
    QProcess process_;
};

// Runs the executable once more (a second start) with the environment of first and
// args; returns its exit code, or -1 when it did not end by itself.
int SecondStart(RealProgram& first, const QString& executable, const QStringList& args);

}  // namespace quillory::guitest
