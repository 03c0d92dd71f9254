// The scanners' way into the history of scans: where it is, recording a scan, and
// finding the scan a Growth report compares with.
#pragma once

#include <optional>
#include <string>

#include "core/report_options.h"
#include "history/history_records.h"

namespace quillory {

// GeneralOptions.HistoryFile, or the default place when it is empty.
std::string HistoryPathOf(const GeneralOptions& general);

// Records scan (its directories from directories when given); returns why it could
// not be, or "".
std::string RecordInHistory(const GeneralOptions& general, const RecordedScan& scan,
                            const DirectoryRowSource* directories = nullptr);

// The scan of base that a Growth report compares with, loaded whole: the latest
// before `before`. found stays empty when there is none (or no history yet).
std::string FindEarlierScan(const GeneralOptions& general, const std::string& base, int64_t before,
                            std::optional<RecordedScan>& found);

}  // namespace quillory
