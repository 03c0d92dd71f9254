#include "batch/batch_driver.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "core/globals.h"
#include "report/report_output.h"
#include "report/report_pipeline.h"

namespace quillory {

namespace {

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

void Complain(const std::string& what, const std::error_code& error) {
    std::fprintf(stderr, "quillory: %s: %s\n", what.c_str(), error.message().c_str());
}

// The report file, locked for the whole run so that a second run on the same file
// fails at once instead of emptying the first one's report.
class LockedReportFile {
public:
    explicit LockedReportFile(const std::string& path) : path_(path) {
        fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            Complain("cannot create report file " + path, LastError());
            return;
        }
        if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                std::fprintf(stderr, "quillory: report file %s is in use by another run\n", path.c_str());
            else
                Complain("cannot lock report file " + path, LastError());
            return;
        }
        if (ftruncate(fd_, 0) != 0) {
            Complain("cannot empty report file " + path, LastError());
            return;
        }
        usable_ = true;
    }
    ~LockedReportFile() {
        if (fd_ >= 0) close(fd_);
    }

    bool Usable() const { return usable_; }
    off_t Size() const {
        struct stat st;
        return fstat(fd_, &st) == 0 ? st.st_size : 0;
    }
    // Drops a report that was not wholly written, so that the file holds only
    // complete reports.
    void CutBackTo(off_t size) {
        if (ftruncate(fd_, size) != 0) Complain("cannot cut back report file " + path_, LastError());
    }

private:
    std::string path_;
    int fd_ = -1;
    bool usable_ = false;
};

// Runs one report; returns false when the report file could not be written.
bool OneReport(LockedReportFile& file, int& status) {
    const off_t before = file.Size();
    ReportResult result = ProduceReport();
    // The report skips what it could not read, as designed; the scheduler is told.
    for (const UnreadableDirectory& dir : result.Unreadable)
        std::fprintf(stderr, "quillory: cannot read %s: %s\n", dir.Path.c_str(), std::strerror(dir.Error));
    if (result.UnreadableDirectories > result.Unreadable.size())
        std::fprintf(stderr, "quillory: %llu more directories could not be read\n",
                     static_cast<unsigned long long>(result.UnreadableDirectories - result.Unreadable.size()));
    if (result.Write.Status == WriteStatus::Failed) {
        Complain("cannot write report file " + Run().ReportWorkFile, result.Write.Error);
        file.CutBackTo(before);
        status = kBatchFailed;
        return false;
    }
    if (result.UnreadableDirectories > 0 && status == kBatchOk) status = kBatchIncomplete;
    return true;
}

}  // namespace

bool ForEachListLine(std::istream& list, const std::function<bool(const std::string&)>& onLine) {
    std::string line;
    for (bool first = true; std::getline(list, line); first = false) {
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!onLine(line)) break;
    }
    return !list.bad();
}

int RunBatch() {
    RunState& run = Run();
    LockedReportFile file(run.ReportWorkFile);
    if (!file.Usable()) return kBatchFailed;
    run.TabHeaderPending = true;
    int status = kBatchOk;
    if (run.BaseDirsList.empty()) {
        OneReport(file, status);
        return status;
    }

    std::ifstream list(run.BaseDirsList, std::ios::binary);
    if (!list) {
        std::error_code listError = LastError();
        ReportOutput out(run.ReportWorkFile);
        out.WriteLine("ERROR - Unable to open the BaseDirsList file: " + run.BaseDirsList);
        if (std::error_code error = out.Close()) Complain("cannot write report file " + run.ReportWorkFile, error);
        Complain("cannot open BaseDirsList file " + run.BaseDirsList, listError);
        return kBatchFailed;
    }
    bool read = ForEachListLine(list, [&](const std::string& line) {
        Options().SetBaseDirectoryOfAll(line);
        return OneReport(file, status);
    });
    if (!read) {
        Complain("cannot read BaseDirsList file " + run.BaseDirsList, LastError());
        return kBatchFailed;
    }
    return status;
}

}  // namespace quillory
