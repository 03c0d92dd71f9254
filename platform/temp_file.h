// The private report work file of the interactive mode.
#pragma once

#include <string>

namespace quillory {

// An empty file with mode 0600 in $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp, that has
// no name in any folder: it lives only as this object's descriptor, so the kernel
// frees it when the program ends, however it ends (SIGKILL included). Path() names it
// through /proc/self/fd for the code that opens files by name (the report writer, the
// window's loader). Where /proc is missing, the file keeps its unique name and is
// removed when this object goes.
class PrivateWorkFile {
public:
    PrivateWorkFile() = default;
    ~PrivateWorkFile();
    PrivateWorkFile(const PrivateWorkFile&) = delete;
    PrivateWorkFile& operator=(const PrivateWorkFile&) = delete;

    // Returns 0, or the errno value of the failure.
    int Create();
    // Closes the descriptor (and removes a named file); the file is gone after it.
    void Remove();
    const std::string& Path() const { return path_; }
    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
    std::string path_;
    std::string namedFile_;  // set only when the file could not be left nameless
};

}  // namespace quillory
