#include "batch/batch_driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <optional>
#include <sstream>
#include <string>

#include "batch/report_file.h"
#include "core/report_formats.h"
#include "core/report_kinds.h"
#include "platform/read_file.h"
#include "platform/termination.h"
#include "report/report_output.h"
#include "report/report_pipeline.h"

namespace quillory {

namespace {

void Complain(const std::string& what, const std::error_code& error) {
    std::fprintf(stderr, "quillory: %s: %s\n", what.c_str(), error.message().c_str());
}

// Runs one report; returns false when the report file could not be written.
bool OneReport(ReportContext& context, LockedReportFile& file, int& status) {
    ReportResult result = ProduceReport(context);
    // The report skips what it could not read; the scheduler is told.
    for (const UnreadableDirectory& dir : result.Unreadable)
        std::fprintf(stderr, "quillory: cannot read %s: %s\n", dir.Path.c_str(), std::strerror(dir.Error));
    if (result.UnreadableDirectories > result.Unreadable.size())
        std::fprintf(stderr, "quillory: %llu more directories could not be read\n",
                     static_cast<unsigned long long>(result.UnreadableDirectories - result.Unreadable.size()));
    if (TerminationSignal() != 0) {
        file.CutBackToComplete();
        return false;
    }
    if (result.Write.Status == WriteStatus::Failed) {
        Complain("cannot write report file " + file.Path(), result.Write.Error);
        file.CutBackToComplete();
        status = kBatchFailed;
        return false;
    }
    file.MarkComplete();
    // The history is not the report: a run that could not use it still wrote it whole.
    if (!result.HistoryProblem.empty()) std::fprintf(stderr, "quillory: history: %s\n", result.HistoryProblem.c_str());
    if (result.GrewTooMuch) {
        std::fprintf(stderr, "quillory: %s grew by more than %s bytes\n", context.Options.Growth.BaseDirectory.c_str(),
                     std::to_string(context.Options.Growth.FailAbove).c_str());
        status = kBatchGrew;
    }
    if (result.UnreadableDirectories > 0 && status == kBatchOk) status = kBatchIncomplete;
    return true;
}

// The base-directory list, read whole before the report file is touched. A FIFO or
// device is refused rather than waited on.
struct ListFile {
    std::string Text;
    struct stat Stat {};
    std::string Problem;  // why it cannot be used; empty when read
};

ListFile ReadListFile(const std::string& path) {
    ListFile list;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &list.Stat) != 0) {
        list.Problem = "cannot open BaseDirsList file " + path + ": " + std::strerror(errno);
    } else if (!S_ISREG(list.Stat.st_mode)) {
        list.Problem = "cannot use BaseDirsList file " + path + ": not a regular file";
    } else if (int error = ReadRest(fd, list.Text)) {
        list.Problem = "cannot read BaseDirsList file " + path + ": " + std::strerror(error);
    }
    if (fd >= 0) close(fd);
    return list;
}

const char* SignalName(int sig) {
    switch (sig) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    }
    return "a signal";
}

int RunReports(ReportContext& context, LockedReportFile& file, const std::optional<ListFile>& list) {
    RunState& run = context.Run;
    run.TabHeaderPending = true;
    int status = kBatchOk;
    if (list && !list->Problem.empty()) {
        ReportOutput out(file.WriteFd());
        out.WriteLine("ERROR - Unable to open the BaseDirsList file: " + run.BaseDirsList);
        if (std::error_code error = out.Close()) Complain("cannot write report file " + file.Path(), error);
        file.MarkComplete();
        std::fprintf(stderr, "quillory: %s\n", list->Problem.c_str());
        return kBatchFailed;
    }
    if (!list) {
        OneReport(context, file, status);
        return status;
    }
    std::istringstream lines(list->Text);
    ForEachListLine(lines, [&](const std::string& line) {
        context.Options.SetBaseDirectoryOfAll(line);
        return OneReport(context, file, status);
    });
    return status;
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

namespace {

// Why the settings ask for a format the run cannot write, before anything is; empty
// when they do not.
std::string FormatProblem(const ReportContext& context) {
    const ReportKind kind = context.Kind();
    const ReportFormatRow& format = FormatRow(context.Options.Common(kind).ReportFormat);
    const std::string named = std::string("ReportFormat=") + format.Code + " (" + format.Name + ")";
    if (!FormatWrites(format.Format, kind))
        return "cannot write a " + std::string(KindRow(kind).Name) + " report as " + named;
    // A second report appended to a metrics file or an ncdu export would make it invalid.
    if (format.OneReportPerFile && !context.Run.BaseDirsList.empty())
        return named + " holds one report per file: use one settings file per base directory, not BaseDirsList";
    return {};
}

}  // namespace

int RunBatch(ReportContext& context) {
    RunState& run = context.Run;
    if (const std::string problem = FormatProblem(context); !problem.empty()) {
        std::fprintf(stderr, "quillory: %s\n", problem.c_str());
        return kBatchFailed;
    }
    std::optional<ListFile> list;
    if (!run.BaseDirsList.empty()) list = ReadListFile(run.BaseDirsList);

    LockedReportFile file(run.ReportWorkFile);
    if (!file.Open()) {
        std::fprintf(stderr, "quillory: %s\n", file.Problem().c_str());
        return kBatchFailed;
    }
    // Emptying the report file must never destroy what the run reads.
    struct stat settings;
    const char* input = nullptr;
    if (!run.SettingsFile.empty() && stat(run.SettingsFile.c_str(), &settings) == 0 && file.IsFile(settings))
        input = "the settings file";
    else if (list && list->Problem.empty() && file.IsFile(list->Stat))
        input = "the BaseDirsList file";
    if (input) {
        std::fprintf(stderr, "quillory: cannot use report file %s: it is %s\n", file.Path().c_str(), input);
        return kBatchFailed;
    }
    if (!file.Begin()) {
        std::fprintf(stderr, "quillory: %s\n", file.Problem().c_str());
        return kBatchFailed;
    }

    run.ReportWorkFd = file.WriteFd();
    int status = RunReports(context, file, list);
    run.ReportWorkFd = -1;
    if (!file.Publish()) {
        std::fprintf(stderr, "quillory: %s\n", file.Problem().c_str());
        return kBatchFailed;
    }
    if (const int sig = TerminationSignal()) {
        std::fprintf(stderr, "quillory: stopped by %s; %s holds only the reports completed before it\n",
                     SignalName(sig), file.Path().c_str());
        return 128 + sig;
    }
    return status;
}

}  // namespace quillory
