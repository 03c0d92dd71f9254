#include "scan/history_access.h"

#include <sys/stat.h>

#include "history/history_path.h"
#include "history/history_store.h"

namespace quillory {

std::string HistoryPathOf(const GeneralOptions& general) {
    return general.HistoryFile.empty() ? DefaultHistoryPath() : general.HistoryFile;
}

std::string RecordInHistory(const GeneralOptions& general, const RecordedScan& scan,
                            const DirectoryRowSource* directories) {
    const std::string path = HistoryPathOf(general);
    if (path.empty()) return "no history file: neither HistoryFile nor a home directory is set";
    HistoryStore store;
    std::string problem = store.Open(path);
    if (problem.empty()) problem = directories ? store.Record(scan, *directories) : store.Record(scan);
    return problem;
}

std::string FindEarlierScan(const GeneralOptions& general, const std::string& base, int64_t before,
                            std::optional<RecordedScan>& found) {
    found.reset();
    const std::string path = HistoryPathOf(general);
    struct stat st;
    // No history yet is no error: this is the first scan.
    if (path.empty() || lstat(path.c_str(), &st) != 0) return {};
    HistoryStore store;
    if (std::string problem = store.Open(path, HistoryStore::OpenMode::ExistingOnly); !problem.empty())
        return problem;
    std::optional<ScanSummary> summary;
    if (std::string problem = store.PreviousScan(base, "", before, -1, summary); !problem.empty()) return problem;
    if (!summary) return {};
    RecordedScan scan;
    if (std::string problem = store.LoadScan(summary->Id, scan); !problem.empty()) return problem;
    found = std::move(scan);
    return {};
}

}  // namespace quillory
