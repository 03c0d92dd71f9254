#include "batch/batch_driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <optional>
#include <sstream>
#include <string>

#include "batch/messages.h"
#include "batch/report_file.h"
#include "core/report_formats.h"
#include "core/report_kinds.h"
#include "platform/read_file.h"
#include "report/report_kind_parts.h"
#include "report/report_output.h"
#include "report/report_pipeline.h"
#include "report/text_format.h"
#include "scan/history_access.h"

namespace quillory {

namespace {

void Complain(const std::string& what, const std::error_code& error) { Say(what + ": " + error.message()); }

// The status that tells more of a run: a failure (2, then 1) is never hidden behind
// the growth alert (3), which is never hidden behind success.
int WorseStatus(int status, int next) {
    auto rank = [](int s) { return s == kBatchFailed ? 3 : s == kBatchIncomplete ? 2 : s == kBatchGrew ? 1 : 0; };
    return rank(next) > rank(status) ? next : status;
}

// Runs one report; returns false when the report file could not be written.
bool OneReport(ReportContext& context, LockedReportFile& file, int& status) {
    ReportResult result = ProduceReport(context);
    // The report skips what it could not read; the scheduler is told.
    for (const UnreadableDirectory& dir : result.Unreadable)
        Say("cannot read " + dir.Path + ": " + std::strerror(dir.Error));
    if (result.UnreadableDirectories > result.Unreadable.size())
        Say(std::to_string(result.UnreadableDirectories - result.Unreadable.size()) +
            " more directories could not be read");
    if (context.Control.TerminationSignal() != 0) {
        file.CutBackToComplete();
        return false;
    }
    if (result.Write.Status == WriteStatus::Failed) {
        Complain("cannot write report file " + file.Path(), result.Write.Error);
        file.CutBackToComplete();
        status = WorseStatus(status, kBatchFailed);
        return false;
    }
    file.MarkComplete();
    if (!result.HistoryProblem.empty()) {
        // The history is not the report: a run that could not use it still wrote it whole.
        Say("history: " + result.HistoryProblem);
        // A Growth report without its history compared with nothing: no alert could
        // be given. A Directory Size report stands without it.
        if (result.HistoryNeeded) status = WorseStatus(status, kBatchIncomplete);
    }
    if (!result.FileSystemChange.empty()) {
        Say(context.Options.Growth.BaseDirectory + " is on another file system than in the scan compared with (" +
            result.FileSystemChange + ")");
        status = WorseStatus(status, kBatchIncomplete);
    }
    if (result.GrewTooMuch) {
        const std::vector<std::string> grown =
            result.Grown.empty() ? std::vector<std::string>{context.Options.Growth.BaseDirectory} : result.Grown;
        for (const std::string& what : grown)
            Say(EscapeControls(what) + " grew by more than " + std::to_string(context.Options.Growth.FailAbove) + " bytes");
        status = WorseStatus(status, kBatchGrew);
    }
    if (result.UnreadableDirectories > 0) status = WorseStatus(status, kBatchIncomplete);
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
        Say(list->Problem);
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
    std::string settingsProblem = FormatProblem(context);
    const ReportKindParts& parts = PartsOf(run.ReportKind);
    if (settingsProblem.empty() && parts.SettingsProblem) settingsProblem = parts.SettingsProblem(context.Options);
    if (!settingsProblem.empty()) {
        std::fprintf(stderr, "quillory: %s\n", settingsProblem.c_str());
        return kBatchFailed;
    }
    std::optional<ListFile> list;
    if (!run.BaseDirsList.empty()) list = ReadListFile(run.BaseDirsList);

    LockedReportFile file(run.ReportWorkFile);
    if (!file.Open()) {
        Say(file.Problem());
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
        Say("cannot use report file " + file.Path() + ": it is " + input);
        return kBatchFailed;
    }
    if (!file.Begin()) {
        Say(file.Problem());
        return kBatchFailed;
    }
    if (!file.Notice().empty()) Say(file.Notice());

    run.ReportWorkFd = file.WriteFd();
    HistorySession history;
    context.Control.History = &history;
    int status = RunReports(context, file, list);
    context.Control.History = nullptr;
    if (const std::string problem = history.Close(); !problem.empty()) {
        Say("history: " + problem);
        // As for a single report: a run of a kind that needs its history has failed.
        if (parts.NeedsHistory) status = WorseStatus(status, kBatchIncomplete);
    }
    run.ReportWorkFd = -1;
    const LockedReportFile::Publication published = file.Publish();
    if (published == LockedReportFile::Publication::Failed) {
        Say(file.Problem());
        return kBatchFailed;
    }
    if (published == LockedReportFile::Publication::WrittenAnew) {
        Say(file.Notice());
        status = WorseStatus(status, kBatchIncomplete);
    }
    const bool untouched = published == LockedReportFile::Publication::Untouched;
    if (const int sig = context.Control.TerminationSignal()) {
        Say(std::string("stopped by ") + SignalName(sig) +
            (untouched ? " before a report was complete; " + file.Path() + " was left as it was"
                       : "; " + file.Path() + " holds only the reports completed before it"));
        return 128 + sig;
    }
    if (untouched)
        Say("no report was complete; " + file.Path() + " was left as it was");
    return status;
}

}  // namespace quillory
