// The report file of an unattended run.
//
// It is opened without following a link that another user planted in a folder that
// others can write, without blocking on a FIFO and only when it is a regular file, and
// it is locked for the whole run so that a second run on it fails at once. The reports
// are written into a new file beside it, which takes the report file's place at the
// end, provided a report was completed: killed, stopped or powered off half-way, the
// run leaves the previous report file whole and never one that only looks complete.
// Where no file can be made beside it (a folder the caller may not write in, a report
// file reached through a symbolic link) the reports are written in place, but only once
// they are whole: until then they wait in a private file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/temp_file.h"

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
    // Whether the reports go into the report file in place; Notice() says why when
    // it is a fallback.
    bool WritesInPlace() const { return writesInPlace_; }

    enum class Publication {
        Published,     // the whole reports are in the report file
        Untouched,     // no report was completed: the old file is as it was
        WrittenAnew,   // the file was removed or replaced during the run; Notice() says so
        Failed,        // Problem() says why (and where the reports are kept, if anywhere)
    };
    // Puts the whole reports in the report file's place.
    Publication Publish();

    const std::string& Problem() const { return problem_; }
    const std::string& Notice() const { return notice_; }
    const std::string& Path() const { return path_; }

private:
    bool Refuse(const std::string& why);
    bool RefuseErrno(const std::string& what);
    std::string UnusableEntry(const struct stat& entry) const;
    bool InheritsFrom(const struct stat& old) const;
    bool TakeAttributes(const struct stat& old);
    std::string NameBeside(const char* prefix) const;
    bool MakeFileBeside();
    bool LinkBeside(std::string& name, const char* prefix);
    Publication CopyIntoLockedFile();
    Publication PublishAnew();
    Publication KeepBeside(const std::string& why);

    std::string path_;
    std::string dir_;
    std::string base_;
    int dirFd_ = -1;
    struct stat dirSt_ {};
    bool othersWrite_ = false;  // someone besides the caller and root may add names here
    bool sticky_ = false;
    mode_t umask_ = 022;
    int fd_ = -1;           // the report file itself, holding the lock
    int newFd_ = -1;        // the file beside it (or the private one), while reports are written there
    PrivateWorkFile staging_;
    std::string newName_;   // its name, when the folder has no unnamed files
    int writeFd_ = -1;
    bool writesInPlace_ = false;
    struct stat st_ {};
    off_t completeSize_ = 0;
    bool anyComplete_ = false;
    std::string problem_;
    std::string notice_;
};

}  // namespace quillory
