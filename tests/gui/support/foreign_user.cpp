/*
 * Test helpers that fork a child which drops to the fixed foreign user id and then either listens
 * on a Unix socket or connects to one, so tests can see how the program treats a peer of another
 * user. Each object hears from its child through a close-on-exec pipe: the listener's child sends
 * 'R' once it is bound, then every byte a peer sends it, and the client's child sends one outcome
 * byte. The parent makes the read end non-blocking so Received and Finished poll without waiting,
 * and the destructor kills and reaps the child.
 */
#include "support/foreign_user.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cstring>

namespace quillory::guitest {

namespace {

// In the child: only async-signal-safe calls from here on (the parent has threads).
bool BecomeForeignUser() {
    // Supplementary groups and the group id are dropped before the user id, since after setuid the
    // process could no longer change them.
    return setgroups(0, nullptr) == 0 && setgid(kForeignUser) == 0 && setuid(kForeignUser) == 0;
}

bool FillAddress(const QByteArray& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused, leaving room for the terminating zero byte that the
    // memset put there.
    if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

void Stop(pid_t& child, int& report) {
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    if (report >= 0) close(report);
    // Resetting both to -1 makes a second Stop, or a Stop after a failed constructor, do nothing.
    child = -1;
    report = -1;
}

}  // namespace

bool CanActAsAnotherUser() { return geteuid() == 0; }

ForeignListener::ForeignListener(const QString& socketPath) {
    sockaddr_un address;
    if (!FillAddress(QFile::encodeName(socketPath), address)) return;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    child_ = fork();
    if (child_ == 0) {
        close(pipeFds[0]);
        const int out = pipeFds[1];
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        if (!BecomeForeignUser() || listener < 0 ||
            bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 8) != 0)
            _exit(1);
        // Sent only after bind and listen succeed. If the child exits first, the parent's read
        // sees end of file, because the parent closed its write end, and listening_ stays false.
        if (write(out, "R", 1) != 1) _exit(1);
        for (;;) {
            const int peer = accept(listener, nullptr, nullptr);
            // A failed accept is retried; the loop ends only when the child is killed or a write
            // fails.
            if (peer < 0) continue;
            char buffer[4096];
            const ssize_t n = read(peer, buffer, sizeof buffer);
            if (n > 0) {
                if (write(out, buffer, static_cast<size_t>(n)) != n) _exit(1);
                if (write(peer, "A", 1) != 1) _exit(1);
            }
            close(peer);
        }
    }
    close(pipeFds[1]);
    report_ = pipeFds[0];
    char ready = 0;
    listening_ = child_ > 0 && read(report_, &ready, 1) == 1 && ready == 'R';
    // Made non-blocking only after the readiness byte, so the constructor itself waits until the
    // listener is ready.
    fcntl(report_, F_SETFL, O_NONBLOCK);
}

ForeignListener::~ForeignListener() { Stop(child_, report_); }

QByteArray ForeignListener::Received() {
    char buffer[4096];
    ssize_t n;
    while (report_ >= 0 && (n = read(report_, buffer, sizeof buffer)) > 0) received_.append(buffer, n);
    return received_;
}

ForeignClient::ForeignClient(const QString& socketPath, const QByteArray& message) {
    sockaddr_un address;
    if (!FillAddress(QFile::encodeName(socketPath), address)) return;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    child_ = fork();
    if (child_ == 0) {
        close(pipeFds[0]);
        const int out = pipeFds[1];
        const int peer = socket(AF_UNIX, SOCK_STREAM, 0);
        // C means no connection was made, E means it connected but got no A back, and A means the
        // peer answered.
        char outcome = 'C';
        if (BecomeForeignUser() && peer >= 0 && connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            outcome = 'E';
            char answer = 0;
            if (write(peer, message.constData(), static_cast<size_t>(message.size())) == message.size() &&
                read(peer, &answer, 1) == 1 && answer == 'A')
                outcome = 'A';
        }
        _exit(write(out, &outcome, 1) == 1 ? 0 : 1);
    }
    close(pipeFds[1]);
    report_ = pipeFds[0];
    fcntl(report_, F_SETFL, O_NONBLOCK);
}

ForeignClient::~ForeignClient() { Stop(child_, report_); }

bool ForeignClient::Finished() {
    // Once a byte arrives it is kept, so later calls do not read again; before that, an empty
    // non-blocking read leaves it zero.
    if (outcome_ == 0 && report_ >= 0 && read(report_, &outcome_, 1) != 1) outcome_ = 0;
    return outcome_ != 0;
}

}  // namespace quillory::guitest
