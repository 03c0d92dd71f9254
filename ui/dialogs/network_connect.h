// "Network...": mounts a network location through GVfs ("gio mount ADDRESS"), so
// that it joins the top level of the directory tree.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace quillory::ui {

// Asks for the location to connect and the credentials the server may want.
class CNetworkConnectDlg : public QDialog {
    Q_OBJECT

public:
    explicit CNetworkConnectDlg(QWidget* parent = nullptr);
    QLineEdit* AddressBox() const { return address_; }
    QLineEdit* UserBox() const { return user_; }
    QLineEdit* PasswordBox() const { return password_; }

private:
    QLineEdit* address_;
    QLineEdit* user_;
    QLineEdit* password_;
};

// What one "gio mount" run gave.
struct NetworkMountResult {
    bool Mounted = false;
    QString ErrorText;  // what gio (or the attempt to start it) said on failure
};

// Runs gio mount with an argument vector (the address is never seen by a shell),
// answering its questions for a user name, domain and password from the given
// values; any other question is declined. Gives up after timeoutMs.
NetworkMountResult RunGioMount(const QString& gio, const QString& address, const QString& user,
                               const QString& password, int timeoutMs = 120000);

// The whole "Network..." command: the dialog, the mount, and a message with the
// error text when it failed. True when a location was mounted; a cancelled dialog
// shows nothing and gives false.
bool ConnectNetworkLocation(QWidget* owner);

// The gio program used; empty finds "gio" in PATH (tests give a stand-in).
void SetGioProgram(const QString& program);

}  // namespace quillory::ui
