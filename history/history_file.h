// Checks on the history file before SQLite opens it. Quillory runs as root from
// cron, and the file may be in a folder that other users can write to.
#pragma once

#include <string>

namespace quillory {

struct HeldHistoryFile {
    int Fd = -1;                // the file as checked; the caller closes it
    bool NetworkFolder = false; // on NFS, SMB or the like, where WAL cannot work
    std::string Error;
};

// Opens path (creating it with mode 0600 when create is set) without following a
// symbolic link and without waiting on a FIFO, and accepts only a regular file.
// The file and the companion files SQLite keeps beside it (-wal, -shm, -journal)
// must be regular files of the caller's own, in a folder that others cannot change
// (or that has the sticky bit).
HeldHistoryFile HoldHistoryFile(const std::string& path, bool create);

// Whether path names the same file as fd: SQLite opens it again by name.
bool SameHistoryFile(int fd, const std::string& path);

}  // namespace quillory
