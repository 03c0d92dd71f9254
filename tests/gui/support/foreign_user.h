// Another local user for the hostile cases: child processes that run as uid and gid
// 65534 ("nobody"). Only root can start them (CanActAsAnotherUser).
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>

namespace quillory::guitest {

constexpr uid_t kForeignUser = 65534;

bool CanActAsAnotherUser();

// Listens on socketPath as the other user and answers every connection the way a
// running Quillory does ("A" once something arrived): a trap for a second start.
class ForeignListener {
public:
    explicit ForeignListener(const QString& socketPath);
    ~ForeignListener();
    ForeignListener(const ForeignListener&) = delete;
    ForeignListener& operator=(const ForeignListener&) = delete;

    bool Listening() const { return listening_; }
    // The bytes anyone sent it so far.
    QByteArray Received();

private:
    pid_t child_ = -1;
    int report_ = -1;
    bool listening_ = false;
    QByteArray received_;
};

// Connects to socketPath as the other user, sends message and waits for one byte of
// answer, without blocking this process (whose event loop may be the server).
class ForeignClient {
public:
    ForeignClient(const QString& socketPath, const QByteArray& message);
    ~ForeignClient();
    ForeignClient(const ForeignClient&) = delete;
    ForeignClient& operator=(const ForeignClient&) = delete;

    // Whether the child is done; then Outcome() is 'A' (answered as a Quillory does),
    // 'E' (the connection was closed without an answer) or 'C' (could not connect).
    bool Finished();
    char Outcome() const { return outcome_; }

private:
    pid_t child_ = -1;
    int report_ = -1;
    char outcome_ = 0;
};

}  // namespace quillory::guitest
