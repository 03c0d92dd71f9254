// The command line of quillory and quillory-window: one unattended run, the history,
// help and version, or the window when there is a display to show it on.
#include "app/program.h"

#include <malloc.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_driver.h"
#include "batch/command_line.h"
#include "batch/messages.h"
#include "batch/settings_file.h"
#include "batch/start_up.h"
#include "history/history_command.h"
#include "platform/ini_file.h"
#include "platform/standard_descriptors.h"
#include "platform/termination.h"
#include "scan/tree_walk.h"

#ifndef QUILLORY_VERSION
#define QUILLORY_VERSION "0.0.0"
#endif

namespace {

int RunUnattended(const std::string& settingsFile) {
    using namespace quillory;
    // Messages go to a stderr that may be a pipe whose reader has gone: a failed
    // message must not end the run before its report is written.
    std::signal(SIGPIPE, SIG_IGN);
    SettingsFileCheck check = CheckSettingsFile(settingsFile);
    if (check.State != SettingsFileCheck::Usable) {
        Say(check.Message);
        return kBatchFailed;
    }
    // A file-size limit must show as a failed write, not kill the run half-way; a
    // request to stop leaves only whole reports.
    std::signal(SIGXFSZ, SIG_IGN);
    CatchTerminationSignals();
    ReportContext* context = StartUp(true, settingsFile, [&](ReportContext& loaded) {
        // The text checked above, not the path again: it may have been replaced since.
        std::string problem = ReadBatchSettings(IniFile::Parse(check.Text), loaded.Options, loaded.Run);
        if (problem.empty()) problem = CheckHistoryDatabase(check, loaded.Options.General);
        if (!problem.empty())
            Say("cannot use settings file " + settingsFile + ": " + problem);
        return problem.empty();
    });
    if (!context) return kBatchFailed;
    // The benchmark compares walks on different numbers of threads.
    if (const char* threads = std::getenv("QUILLORY_WALK_THREADS"); threads && *threads)
        context->Control.WalkThreadsOverride = std::atoi(threads);
    if (const char* shares = std::getenv("QUILLORY_WALK_SHARES"); shares && *shares)
        context->Control.WalkShares = std::atoi(shares);
    return RunBatch(*context);
}

// --export-ncdu: a Directory Size run in the ncdu form, its base and file given.
int RunNcduExport(const std::string& base, const std::string& file) {
    using namespace quillory;
    std::signal(SIGXFSZ, SIG_IGN);
    CatchTerminationSignals();
    ReportContext* context = StartUp(true, {}, [&](ReportContext& loaded) {
        loaded.Run.ReportKind = ReportKind::DirectorySize;
        loaded.Run.ReportWorkFile = file;
        loaded.Options.DirectorySize.BaseDirectory = base;
        loaded.Options.DirectorySize.ReportFormat = ReportFormat::NcduExport;
        return true;
    });
    return context ? RunBatch(*context) : kBatchFailed;
}

bool NonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Qt aborts when its default platform finds no display. A platform chosen by hand
// (QT_QPA_PLATFORM=offscreen) is left to Qt.
bool HasDisplay() {
    return NonEmptyVariable("DISPLAY") || NonEmptyVariable("WAYLAND_DISPLAY") || NonEmptyVariable("QT_QPA_PLATFORM");
}

// The first steps of either program; false when nothing may be opened safely.
bool PrepareProcess() {
    // Before anything is opened, so that nothing opened takes the place of stderr.
    if (!quillory::OpenStandardDescriptors()) return false;
    quillory::RaiseDescriptorLimit();
#ifdef M_ARENA_MAX
    // Each of the walk's helper threads (four per core) would otherwise get a malloc
    // arena of its own, whose freed memory stays resident: one per core is as fast.
    if (!std::getenv("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
#endif
    std::setlocale(LC_ALL, "");
    return true;
}

}  // namespace

namespace quillory {

int RunProgram(int argc, char** argv, WindowStarter startWindow) {
    if (!PrepareProcess()) return 2;
    CommandLine commandLine = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (commandLine.ShowHelp) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (commandLine.ShowVersion) {
        std::printf("quillory %s\n", QUILLORY_VERSION);
        return 0;
    }
    if (commandLine.History)
        return RunHistoryCommand(ParseHistoryArguments(commandLine.HistoryArguments), std::cout, std::cerr);
    if (!commandLine.Error.empty()) {
        Say(commandLine.Error);
        std::fputs(UsageText().c_str(), stderr);
        return 2;
    }
    if (commandLine.ExportNcdu) return RunNcduExport(commandLine.ExportBase, commandLine.ExportFile);
    // The mode is settled before any window exists: a batch run needs no display.
    if (commandLine.BatchMode) return RunUnattended(commandLine.SettingsFile);
    if (!HasDisplay()) {
        std::fputs("quillory: no display (DISPLAY/WAYLAND_DISPLAY unset); use -run SETTINGS for a report without a window\n",
                   stderr);
        return 1;
    }
    return startWindow(argc, argv, commandLine.SettingsFile);
}

}  // namespace quillory
