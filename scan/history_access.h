// The scanners' way into the history of scans: where it is, what a scan carries
// into it, recording a scan, and finding the scan a Growth report compares with.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/report_options.h"
#include "history/history_path.h"
#include "history/history_records.h"
#include "history/history_store.h"
#include "scan/tree_walk.h"

namespace quillory {

class HistoryStore;

// GeneralOptions.HistoryFile, or the default place when it is empty.
std::string HistoryPathOf(const GeneralOptions& general);

// Where the history is kept: GeneralOptions.HistoryDatabase when set, else the file.
HistoryPlace HistoryPlaceOf(const GeneralOptions& general);

// Completes a scan from its walk: canonical base, the file system that holds it and
// the directories that could not be read. Returns why the scan must not become
// history (the base was not read, or not all of it can be told apart from gone), or "".
// fsType and device are those of the volume that holds the base.
std::string PrepareForHistory(RecordedScan& scan, const WalkOutcome& outcome, const std::string& walkBase,
                              const std::string& fsType, const std::string& device, const GeneralOptions& general);

// How a walk with these options counts space, as scans record it: a Growth report
// compares only scans that counted alike.
std::string CountingOf(const GeneralOptions& general);

// A run of many reports keeps the history (file or database connection) open from one scan to the next (a list of
// ten thousand bases records ten thousand scans: opening, checking and closing the
// file for each, where the last close checkpoints and syncs it, costs far more than
// the scans' own writes), and writes small scans a second's worth at a time in one
// transaction: a killed run or a power cut loses at most that second's scans, never
// the file. Without a session each use opens and closes it. The run owns its
// session and hands it to its reports through ReportControl::History.
class HistorySession {
public:
    HistorySession();
    ~HistorySession();
    HistorySession(const HistorySession&) = delete;
    HistorySession& operator=(const HistorySession&) = delete;

    // Writes the scans that wait and closes the history; returns why they could not
    // be written, or "".
    std::string Close();

    struct State;

private:
    friend std::string RecordInHistory(HistorySession*, const GeneralOptions&, const RecordedScan&,
                                       const DirectoryRowSource*);
    friend std::string FindEarlierScan(HistorySession*, const GeneralOptions&, const std::string&,
                                       const std::string&, int64_t, bool, std::optional<RecordedScan>&);
    friend std::string ListComparableScans(HistorySession*, const GeneralOptions&, const std::string&,
                                           const std::string&, std::vector<ScanSummary>&);
    friend std::string ReadHistory(HistorySession*, const GeneralOptions&,
                                   const std::function<std::string(HistoryStore&)>&);
    std::unique_ptr<State> state_;
};

// Records scan (its directories from directories when given) through session (when
// given); returns why it could not be, or "".
std::string RecordInHistory(HistorySession* session, const GeneralOptions& general, const RecordedScan& scan,
                            const DirectoryRowSource* directories = nullptr);

// The scan of base by host that a Growth report compares with, loaded whole: the
// latest at or before `before` that counted space as general says. found stays empty when there is none. With create
// the history is made when missing (the scan will be recorded in it), so that a
// history that cannot be used is known before the report says anything.
std::string FindEarlierScan(HistorySession* session, const GeneralOptions& general, const std::string& base, const std::string& host,
                            int64_t before, bool create, std::optional<RecordedScan>& found);

// The recorded scans of base by host that counted space as general says, oldest first:
// the points of a chart of the base's size over time. No history yet is no error.
std::string ListComparableScans(HistorySession* session, const GeneralOptions& general, const std::string& base,
                                const std::string& host, std::vector<ScanSummary>& scans);

// Reads the history without adding to it: use is handed the store, opened as it is
// (a history not made yet is an error: there is nothing to read). Returns why the
// history could not be used, or what use returned.
std::string ReadHistory(HistorySession* session, const GeneralOptions& general,
                        const std::function<std::string(HistoryStore&)>& use);

}  // namespace quillory
