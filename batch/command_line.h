// The program's command line.
#pragma once

#include <string>
#include <vector>

namespace quillory {

struct CommandLine {
    bool BatchMode = false;      // "-run" or "/run" with a settings path
    std::string SettingsFile;    // the last argument without prefix
    bool ShowHelp = false;       // --help
    bool ShowVersion = false;    // --version
    bool History = false;        // --history, followed by its own arguments
    std::vector<std::string> HistoryArguments;
    bool ExportNcdu = false;     // --export-ncdu BASE FILE
    std::string ExportBase;
    std::string ExportFile;
    std::string Error;           // an unknown option, for the usage message
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);  // args without argv[0]
std::string UsageText();

}  // namespace quillory
