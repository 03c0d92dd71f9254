// The report file of an unattended run.
//
// It is opened without following a link that another user planted in a shared
// folder, without blocking on a FIFO and only when it is a regular file, and it is
// locked for the whole run so that a second run on it fails at once. The reports are
// written into a new file beside it, which takes the report file's place at the end
// (also after a failed write or a signal, then with the reports completed so far):
// killed or powered off half-way, the run leaves the previous report file whole and
// never one that only looks complete. Where no file can be made beside it (a folder
// the caller may not write in, a report file reached through a symbolic link) the
// reports are written in place.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace quillory {

class LockedReportFile {
public:
    explicit LockedReportFile(std::string path);
    ~LockedReportFile();
    LockedReportFile(const LockedReportFile&) = delete;
    LockedReportFile& operator=(const LockedReportFile&) = delete;

    // Opens (creating it when missing) and locks the file; on failure Problem() says
    // why in a sentence that names the file.
    bool Open();
    // Whether the report file is the file st describes (one of the run's inputs).
    bool IsFile(const struct stat& st) const;
    // Prepares the descriptor that the reports are appended through.
    bool Begin();
    int WriteFd() const { return writeFd_; }

    // What has been written so far is whole reports.
    void MarkComplete();
    // Drops what was written after the last whole report.
    void CutBackToComplete();
    // Puts the whole reports in the report file's place.
    bool Publish();

    const std::string& Problem() const { return problem_; }
    const std::string& Path() const { return path_; }

private:
    bool Refuse(const std::string& why);
    bool RefuseErrno(const std::string& what);
    std::string NameBeside() const;
    bool MakeFileBeside();
    bool LinkBeside(std::string& name);
    bool CopyIntoLockedFile();

    std::string path_;
    std::string dir_;
    std::string base_;
    int dirFd_ = -1;
    int fd_ = -1;           // the report file itself, holding the lock
    int newFd_ = -1;        // the file beside it, while reports are written there
    std::string newName_;   // its name, when the folder has no unnamed files
    int writeFd_ = -1;
    bool writesInPlace_ = false;
    struct stat st_ {};
    off_t completeSize_ = 0;
    std::string problem_;
};

}  // namespace quillory
