/*
 * Connects a network location by running gio with "mount" and the address, feeding it the user
 * name and password from a small dialog. ConnectNetworkLocation ties the steps together. It
 * resolves the gio program (an override set through SetGioProgram, else a PATH search), shows
 * CNetworkConnectDlg, runs RunGioMount under a wait cursor and reports a failure in a message box.
 * RunGioMount blocks until gio ends or the timeout passes, answering the prompts it reads from
 * gio's stdout over gio's stdin.
 */
#include "ui/dialogs/network_connect.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "ui/dialogs/dialog_frame.h"

namespace quillory::ui {

namespace {

// A function-local static holds the override; while it is empty, which it is by default,
// ConnectNetworkLocation searches PATH for gio.
QString& GioOverride() {
    static QString program;
    return program;
}

constexpr const char* kCaption = "gio mount";

}  // namespace

void SetGioProgram(const QString& program) { GioOverride() = program; }

CNetworkConnectDlg::CNetworkConnectDlg(QWidget* parent) : QDialog(parent, DialogFrame()) {
    setObjectName(QStringLiteral("NetworkConnectDlg"));
    setWindowTitle(tr("Connect to Network Location"));
    address_ = new QLineEdit;
    address_->setPlaceholderText(QStringLiteral("smb://server/share"));
    address_->setMinimumWidth(320);
    address_->setWhatsThis(
        tr("The location to connect, as GVfs names it: smb://server/share, sftp://user@host/path, "
           "nfs://server/export, ftp://host/, dav://host/path."));
    user_ = new QLineEdit;
    user_->setWhatsThis(tr("Your user name on the server, if it asks for one. Leave it empty for the name the "
                           "address gives, or for your own."));
    password_ = new QLineEdit;
    password_->setEchoMode(QLineEdit::Password);
    password_->setWhatsThis(tr("Your password on the server, if it asks for one. It is handed to gio and not "
                               "kept anywhere."));
    auto* form = new QFormLayout;
    form->addRow(tr("&Address:"), address_);
    form->addRow(tr("&User name:"), user_);
    form->addRow(tr("&Password:"), password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(tr("Connect"));
    // Connect starts disabled and is enabled only while the address holds more than blanks, so an
    // empty address never reaches gio.
    ok->setEnabled(false);
    connect(address_, &QLineEdit::textChanged, ok,
            [ok](const QString& text) { ok->setEnabled(!text.trimmed().isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Connect a network location; it then appears at the top of the "
                                    "directory tree.")));
    layout->addLayout(form);
    layout->addWidget(buttons);
}

NetworkMountResult RunGioMount(const QString& gio, const QString& address, const QString& user,
                               const QString& password, int timeoutMs) {
    NetworkMountResult result;
    QProcess process;
    process.setProgram(gio);
    // "--" keeps an address that begins with "-" from being read as an option.
    process.setArguments({QStringLiteral("mount"), QStringLiteral("--"), address});
    process.start();
    if (!process.waitForStarted()) {
        result.ErrorText = process.errorString();
        return result;
    }
    // gio asks on stdout ("User [anna]: ", "Domain [WORKGROUP]: ", "Password: ")
    // and reads the answer from stdin. Each question is answered once: asked
    // again, the answer was wrong, and closing stdin makes gio give up.
    QByteArray pending;
    QStringList answered;
    // One deadline covers the whole run, prompts included, so a server that keeps gio waiting ends
    // the run after timeoutMs; with the default of 120000 the message says 120 seconds.
    const QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            process.kill();
            process.waitForFinished();
            result.ErrorText = QObject::tr("gio mount %1 did not finish within %2 seconds.")
                                   .arg(address)
                                   .arg(timeoutMs / 1000);
            return result;
        }
        // Waiting at most 100 ms per pass lets the loop check the deadline often even while gio
        // prints nothing.
        if (!process.waitForReadyRead(100)) continue;
        pending += process.readAllStandardOutput();
        // Only the text after the last newline can be a pending question; with no newline,
        // lastIndexOf gives -1, so lineStart is 0 and the whole buffer is taken. A prompt split
        // over two reads builds up in pending until it ends with the colon and blank.
        const qsizetype lineStart = pending.lastIndexOf('\n') + 1;
        const QByteArray question = pending.mid(lineStart);
        if (!question.endsWith(": ")) continue;
        // Cleared once a question is found, so the next prompt is judged on new output alone.
        pending.clear();
        // The first blank-separated word, without its colon, names the question: "Password: "
        // gives "Password".
        const QString word = QString::fromUtf8(question).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(':'));
        QString answer;
        bool known = true;
        if (word == QLatin1String("User")) {
            answer = user;
        } else if (word == QLatin1String("Password")) {
            answer = password;
        } else if (word != QLatin1String("Domain")) {
            known = false;
        }
        if (!known || answered.contains(word)) {
            process.closeWriteChannel();
            continue;
        }
        answered << word;
        process.write(answer.toUtf8() + '\n');
    }
    process.waitForFinished();
    // Success needs both a normal exit and status 0; a crash, or the kill on timeout, counts as
    // failure.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        result.Mounted = true;
        return result;
    }
    // gio's stderr is the preferred error text; the fallbacks below name the exit status, or say
    // the run was stopped when gio did not exit normally.
    result.ErrorText = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (result.ErrorText.isEmpty()) {
        result.ErrorText = process.exitStatus() == QProcess::NormalExit
                               ? QObject::tr("gio mount %1 ended with status %2.").arg(address).arg(process.exitCode())
                               : QObject::tr("gio mount %1 was stopped.").arg(address);
    }
    return result;
}

bool ConnectNetworkLocation(QWidget* owner) {
    const QString gio = GioOverride().isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("gio")) : GioOverride();
    if (gio.isEmpty()) {
        QMessageBox::information(owner, QString::fromLatin1(kCaption),
                                 QObject::tr("Connecting a network location needs GVfs, and its gio program was "
                                             "not found. Install the gvfs and gvfs-backends packages, or mount "
                                             "the location under /mnt or /media."));
        return false;
    }
    CNetworkConnectDlg dialog(owner);
    if (dialog.exec() != QDialog::Accepted) return false;
    // RunGioMount blocks this thread until gio ends or times out, so a wait cursor covers it and
    // is restored before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The address is trimmed, matching the rule that enabled Connect, but the user name and
    // password are passed exactly as typed.
    const NetworkMountResult result = RunGioMount(gio, dialog.AddressBox()->text().trimmed(),
                                                  dialog.UserBox()->text(), dialog.PasswordBox()->text());
    QApplication::restoreOverrideCursor();
    if (!result.Mounted) {
        // gio's own words name the cause, but in its terms: they go under "Show Details".
        QMessageBox failed(QMessageBox::Warning, QString::fromLatin1(kCaption),
                           QObject::tr("Quillory could not connect to %1.").arg(dialog.AddressBox()->text().trimmed()),
                           QMessageBox::Ok, owner);
        failed.setObjectName(QStringLiteral("NetworkMountFailed"));
        failed.setInformativeText(QObject::tr("Check the address, your user name and password, and that the "
                                              "server can be reached from this computer."));
        failed.setDetailedText(result.ErrorText);
        failed.exec();
    }
    return result.Mounted;
}

}  // namespace quillory::ui
