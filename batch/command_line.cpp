#include "batch/command_line.h"

namespace quillory {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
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
        }
    }
    // The switch alone starts the interactive program.
    if (line.BatchMode && line.SettingsFile.empty()) line.BatchMode = false;
    return line;
}

std::string UsageText() {
    return "Usage:\n"
           "  quillory                      start the interactive program\n"
           "  quillory FILE.txt             open a saved report\n"
           "  quillory -run SETTINGS.ini    write the report that SETTINGS.ini describes\n"
           "                                (\"/run\" works too) and exit\n"
           "  quillory --help, -h           show this message\n"
           "  quillory --version            show the version\n"
           "\n"
           "The keys of a settings file are described in the README.\n"
           "\n"
           "Exit status:\n"
           "  0  every report was written\n"
           "  1  reports were written, but some directories could not be read\n"
           "  2  the report could not be written, or the command line was wrong\n";
}

}  // namespace quillory
