#include "batch/batch_driver.h"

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

void Complain(const std::string& what, const std::error_code& error) {
    std::fprintf(stderr, "quillory: %s: %s\n", what.c_str(), error.message().c_str());
}

// Runs one report; returns false when the report file could not be written.
bool OneReport(int& status) {
    ReportResult result = ProduceReport();
    if (result.Write.Status == WriteStatus::Failed) {
        Complain("cannot write report file " + Run().ReportWorkFile, result.Write.Error);
        status = kBatchFailed;
        return false;
    }
    // The report skips what it could not read, as designed; the scheduler is told.
    for (const UnreadableDirectory& dir : result.Unreadable)
        std::fprintf(stderr, "quillory: cannot read %s: %s\n", dir.Path.c_str(), std::strerror(dir.Error));
    if (result.UnreadableDirectories > result.Unreadable.size())
        std::fprintf(stderr, "quillory: %llu more directories could not be read\n",
                     static_cast<unsigned long long>(result.UnreadableDirectories - result.Unreadable.size()));
    if (result.UnreadableDirectories > 0 && status == kBatchOk) status = kBatchIncomplete;
    return true;
}

}  // namespace

int RunBatch() {
    RunState& run = Run();
    if (std::error_code error = TruncateReportFile(run.ReportWorkFile)) {
        Complain("cannot create report file " + run.ReportWorkFile, error);
        return kBatchFailed;
    }
    run.TabHeaderPending = true;
    int status = kBatchOk;
    if (run.BaseDirsList.empty()) {
        OneReport(status);
        return status;
    }

    std::ifstream list(run.BaseDirsList, std::ios::binary);
    if (!list) {
        std::error_code listError(errno, std::generic_category());
        ReportOutput out(run.ReportWorkFile);
        out.WriteLine("ERROR - Unable to open the BaseDirsList file: " + run.BaseDirsList);
        if (std::error_code error = out.Close()) Complain("cannot write report file " + run.ReportWorkFile, error);
        Complain("cannot open BaseDirsList file " + run.BaseDirsList, listError);
        return kBatchFailed;
    }
    std::string line;
    while (std::getline(list, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Options().SetBaseDirectoryOfAll(line);
        if (!OneReport(status)) break;
    }
    if (list.bad()) {
        Complain("cannot read BaseDirsList file " + run.BaseDirsList, std::error_code(errno, std::generic_category()));
        return kBatchFailed;
    }
    return status;
}

}  // namespace quillory
