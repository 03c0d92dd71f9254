#include "batch/command_line.h"

#include <algorithm>
#include <bitset>
#include <string>
#include <string_view>

#include "core/option_keys.h"
#include "core/report_kinds.h"
#include "history/history_command.h"

namespace quillory {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    // The history sub-command takes the rest of the line as its own.
    if (!args.empty() && args[0] == "--history") {
        line.History = true;
        line.HistoryArguments.assign(args.begin() + 1, args.end());
        return line;
    }
    // An export takes exactly its two paths, which may begin with "-".
    if (!args.empty() && args[0] == "--export-ncdu") {
        if (args.size() != 3 || args[1].empty() || args[2].empty())
            line.Error = "--export-ncdu needs a base directory and a file";
        else {
            line.ExportNcdu = true;
            line.ExportBase = args[1];
            line.ExportFile = args[2];
        }
        return line;
    }
    bool emptyPath = false;
    int files = 0;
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
            // Everything else, "/etc/q.ini" included, is a file; for the window the last one wins.
            line.SettingsFile = arg;
            emptyPath = emptyPath || arg.empty();
            if (!arg.empty()) ++files;
        }
    }
    // A second file (a stray word in a crontab line) would silently win over the first.
    if (line.BatchMode && files > 1 && line.Error.empty())
        line.Error = "-run takes one settings file, but " + std::to_string(files) + " were given";
    // An empty path (an unset variable in a crontab line) must not quietly start the
    // window where a report was asked for.
    if (line.BatchMode && line.SettingsFile.empty() && emptyPath && line.Error.empty())
        line.Error = "-run needs a settings file, but its path is empty";
    // The switch alone starts the interactive program.
    if (line.BatchMode && line.SettingsFile.empty()) line.BatchMode = false;
    return line;
}

namespace {

// Names joined by ", " and wrapped to lines of at most 80 columns, each starting
// with indent; the last ends with a full stop.
std::string WrappedList(const std::vector<std::string>& names, const std::string& indent) {
    std::string text;
    std::string line = indent;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string item = names[i] + (i + 1 < names.size() ? "," : ".");
        if (line.size() > indent.size() && line.size() + 1 + item.size() > 80) {
            text += line + '\n';
            line = indent;
        }
        line += (line.size() > indent.size() ? " " : "") + item;
    }
    return text + line + '\n';
}

// The kinds that have a per-kind key name (some names have a row per group of kinds).
KindSet KindsOfName(const char* name) {
    KindSet kinds = 0;
    for (const OptionKey& key : OptionKeys())
        if (key.FileKey && !key.IsGeneral() && std::string_view(key.FileKey) == name) kinds |= key.Kinds;
    return kinds;
}

// The settings file's keys, from the table: the general ones with their codes, the
// names that several kinds have after their codes, and the keys of one kind.
std::string KeyList() {
    std::vector<std::string> general;
    std::vector<std::string> shared;
    std::vector<std::string> single;
    auto add = [](std::vector<std::string>& list, const std::string& item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    };
    for (const OptionKey& key : OptionKeys()) {
        if (!key.FileKey) continue;
        if (key.IsGeneral()) {
            std::string item = key.FileKey;
            for (size_t i = 0; i < key.Codes.size(); ++i)
                item += (i == 0 ? " (" : ", ") + std::string(key.Codes[i]) + (i + 1 == key.Codes.size() ? ")" : "");
            general.push_back(item);
        } else if (std::bitset<8>(KindsOfName(key.FileKey)).count() > 1) {
            add(shared, key.FileKey);
        } else {
            for (const ReportKindRow& row : kReportKinds)
                if (key.Has(row.Kind)) add(single, key.FileKeyFor(row.Kind));
        }
    }
    return "  General keys:\n" + WrappedList(general, "    ") +
           "  Keys of several kinds, each after the kind's code (FLShowHidden, DSNotes):\n" +
           WrappedList(shared, "    ") + "  Keys of one kind:\n" + WrappedList(single, "    ");
}

}  // namespace

std::string UsageText() {
    return "Usage:\n"
           "  quillory                      start the window and choose a report\n"
           "  quillory FILE.txt             start the window with a saved report open\n"
           "  quillory -run SETTINGS.ini    write the report that SETTINGS.ini describes and\n"
           "                                exit; no window, no display needed (\"/run\" too)\n"
           "  quillory --export-ncdu BASE FILE\n"
           "                                write the tree under BASE into FILE as an ncdu\n"
           "                                export, for `ncdu -f FILE` on any machine\n"
           "  quillory --help, -h           show this message\n"
           "  quillory --version            show the version\n" +
           HistoryUsageText() +
           "\n"
           "Settings file: section [Options], KEY=VALUE lines; a flag is on only for \"Yes\".\n" +
           KeyList() +
           "  Every key, code and default: man quillory, or the README.\n"
           "  Each options dialog writes such a file with \"Save as Batch File...\".\n"
           "\n"
           "Exit status:\n"
           "  0  every report was written\n"
           "  1  reports were written, but some directories could not be read, the\n"
           "     report file was moved or removed meanwhile and was written anew, or a\n"
           "     Growth report could not use its history or found another file system\n"
           "  2  the report file or the base-directory list could not be used, the\n"
           "     settings file is missing or was refused, the report format cannot be\n"
           "     written for the kind, or the command line was wrong\n"
           "  3  a Growth report found that the total grew by more than GRFailAbove\n"
           "     (a Fleet summary: the change of a host and base; and nothing else\n"
           "     failed)\n"
           "  128+N  stopped by signal N (SIGTERM: 143); only whole reports were kept,\n"
           "         and without one the report file was left as it was\n";
}

}  // namespace quillory
