// What a place that keeps the history of scans does: the SQLite file of one host,
// or a PostgreSQL database that many hosts share. HistoryStore puts one of them
// behind the calls the scanners use; every call returns an error message naming
// the place, or "" when it worked.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/history_records.h"

namespace quillory {

class HistoryBackend {
public:
    virtual ~HistoryBackend() = default;
    virtual std::string Record(const RecordedScan& scan, const DirectoryRowSource& directories, int64_t* id) = 0;
    virtual std::string RecordMany(const std::vector<RecordedScan>& scans) = 0;
    virtual std::string ListScans(std::vector<ScanSummary>& scans, const std::optional<std::string>& base) = 0;
    virtual std::string PreviousScan(const std::string& base, const std::string& host, const std::string& counting,
                                     int64_t time, int64_t excludeId, std::optional<ScanSummary>& found) = 0;
    virtual std::string LoadScan(int64_t id, RecordedScan& scan) = 0;
    virtual std::string Prune(int64_t before, const std::optional<std::string>& base, uint64_t& removed) = 0;
    // How the place is named in messages ("History file /x", "History database d on h").
    virtual std::string Name() const = 0;

    // Called after each row Record writes; tests stop a recording halfway with it.
    std::function<void(uint64_t rows)> RecordHook;
};


// A scan's directories as a row source.
class RecordedRows : public DirectoryRowSource {
public:
    explicit RecordedRows(const RecordedDirectories& directories) : directories_(directories) {}
    size_t RowCount() const override { return directories_.size(); }
    RecordedDirectories::Row RowAt(size_t i, std::string_view& name) const override {
        name = directories_.Name(i);
        return directories_[i];
    }

private:
    const RecordedDirectories& directories_;
};

}  // namespace quillory
