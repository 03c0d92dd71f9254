#include "batch/command_line.h"

namespace quillory {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool emptyPath = false;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            line.ShowHelp = true;
        } else if (arg == "--version") {
            line.ShowVersion = true;
        } else if (arg == "-run" || arg == "/run") {
            // Letter case counts: "-RUN" is not the batch switch.
            line.BatchMode = true;
        } else if (!arg.empty() && arg[0] == '-') {
            if (line.Error.empty()) line.Error = "unknown option: " + arg;
        } else {
            // Everything else, "/etc/q.ini" included, is a file; the last one wins.
            line.SettingsFile = arg;
            emptyPath = emptyPath || arg.empty();
        }
    }
    // An empty path (an unset variable in a crontab line) must not quietly start the
    // window where a report was asked for.
    if (line.BatchMode && line.SettingsFile.empty() && emptyPath && line.Error.empty())
        line.Error = "-run needs a settings file, but its path is empty";
    // The switch alone starts the interactive program.
    if (line.BatchMode && line.SettingsFile.empty()) line.BatchMode = false;
    return line;
}

std::string UsageText() {
    return "Usage:\n"
           "  quillory                      start the window and choose a report\n"
           "  quillory FILE.txt             start the window with a saved report open\n"
           "  quillory -run SETTINGS.ini    write the report that SETTINGS.ini describes and\n"
           "                                exit; no window, no display needed (\"/run\" too)\n"
           "  quillory --help, -h           show this message\n"
           "  quillory --version            show the version\n"
           "\n"
           "Settings file: section [Options], KEY=VALUE lines; a flag is on only for \"Yes\".\n"
           "  General keys: ReportFile, BaseDirsList, ReportType (FL, DS, LF, DC, TR),\n"
           "  DateFormat (MDY, DMY, YMD), ExtendedOwnerProcessing, ShowRunningTimes,\n"
           "  DontGroupByDirectory. The keys of the chosen kind start with its code:\n"
           "  FLBaseDirectory, FLFileType, DSReportType, LFFileSize, DCTmp, TRDateFrom...\n"
           "  Every key, code and default: man quillory, or the README.\n"
           "  Each options dialog writes such a file with \"Save as Batch File...\".\n"
           "\n"
           "Exit status:\n"
           "  0  every report was written\n"
           "  1  reports were written, but some directories could not be read\n"
           "  2  the report file or the base-directory list could not be used, the\n"
           "     settings file was refused, or the command line was wrong\n"
           "  128+N  stopped by signal N (SIGTERM: 143); only whole reports were kept\n";
}

}  // namespace quillory
