/*
 * Chooses a socket folder that only the effective user can enter, and checks a connected peer's
 * uid. PrivateSocketFolder tries $XDG_RUNTIME_DIR, then makes or finds quillory-<euid> under
 * $TMPDIR or /tmp. IsPrivateFolder judges each candidate and writes its reason into Problem, so a
 * caller uses Path only when Problem is empty.
 */
#include "platform/user_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace quillory {

bool IsPrivateFolder(const std::string& path, std::string& reason) {
    struct stat facts {};
    // lstat, not stat, so a symbolic link is reported itself instead of being followed.
    if (lstat(path.c_str(), &facts) != 0) {
        reason = std::error_code(errno, std::generic_category()).message();
        return false;
    }
    char octal[8];
    // Only the permission bits, e.g. st_mode 040750 prints "0750"; used only in the
    // others-have-access message.
    std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(facts.st_mode & 07777));
    if (S_ISLNK(facts.st_mode)) {
        reason = "it is a symbolic link";
    } else if (!S_ISDIR(facts.st_mode)) {
        reason = "it is not a directory";
    } else if (facts.st_uid != geteuid()) {
        reason = "it belongs to user id " + std::to_string(facts.st_uid);
    } else if ((facts.st_mode & 077) != 0) {
        reason = std::string("others have access to it (mode ") + octal + ")";
    } else {
        reason.clear();
        return true;
    }
    return false;
}

SocketFolder PrivateSocketFolder() {
    SocketFolder folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value is skipped; a rejected one's reason is overwritten by the later checks.
    if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime, folder.Problem)) {
        folder.Path = runtime;
        return folder;
    }
    const char* tmp = std::getenv("TMPDIR");
    folder.Path = tmp && tmp[0] == '/' ? tmp : "/tmp";
    if (folder.Path.back() != '/') folder.Path += '/';
    // Example: TMPDIR=/var/tmp and euid 1000 give /var/tmp/quillory-1000.
    folder.Path += "quillory-" + std::to_string(geteuid());
    if (mkdir(folder.Path.c_str(), 0700) == 0) {
        // The umask may have taken more than the rights of others.
        chmod(folder.Path.c_str(), 0700);
    } else if (errno != EEXIST) {
        folder.Problem = std::error_code(errno, std::generic_category()).message();
        return folder;
    }
    // Made now or found: either way only its own facts decide.
    IsPrivateFolder(folder.Path, folder.Problem);
    return folder;
}

bool PeerIsThisUser(int socketFd) {
    struct ucred peer {};
    socklen_t length = sizeof peer;
    // A short length counts as failure, so partly filled credentials are never compared.
    if (getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer) return false;
    return peer.uid == geteuid();
}

}  // namespace quillory
