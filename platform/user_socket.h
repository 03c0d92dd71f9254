// Where one user's programs meet over a local socket, and who is at the other end.
#pragma once

#include <string>

namespace quillory {

// A folder that only this user can enter, for a socket: $XDG_RUNTIME_DIR when it is
// such a folder, else "quillory-<uid>" in $TMPDIR or /tmp, made with mode 0700 when
// missing. A folder found there must be a real directory (not a symbolic link) owned
// by this user with no rights for others; anything else (another user planted it) is
// refused, and no socket may then be used.
struct SocketFolder {
    std::string Path;
    std::string Problem;  // why Path cannot be used; empty when it can
};
SocketFolder PrivateSocketFolder();

// Whether path is such a folder: a directory, not a link, owned by this user, mode
// without group or other rights. Says why not in reason.
bool IsPrivateFolder(const std::string& path, std::string& reason);

// Whether the peer of a connected local socket runs as this user (SO_PEERCRED).
bool PeerIsThisUser(int socketFd);

}  // namespace quillory
