// The history sub-command: lists the recorded scans, the last scan of every host and
// base, or removes old scans.
//   quillory --history [--file PATH | --database CONNECTION] [--base DIR] [--hosts | --prune DAYS]
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillory {

struct HistoryCommandArguments {
    std::string File;                   // empty: the default place
    std::string Database;               // a PostgreSQL history instead of the file
    bool Hosts = false;                 // the last scan of each host and base
    std::optional<std::string> Base;    // only this base directory
    std::optional<int64_t> PruneDays;   // remove scans older than this many days
    std::string Error;                  // a wrong argument
};

// The arguments after "--history".
HistoryCommandArguments ParseHistoryArguments(const std::vector<std::string>& args);

// Writes the list or the outcome to out and errors to err. Returns 0, or 2 for a
// wrong argument or a history file that cannot be used.
int RunHistoryCommand(const HistoryCommandArguments& args, std::ostream& out, std::ostream& err);

// The lines of the usage text for this sub-command.
std::string HistoryUsageText();

}  // namespace quillory
