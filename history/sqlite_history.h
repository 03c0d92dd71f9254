// The history in one SQLite database that several runs, on one host or on several
// sharing its folder, write at once.
#pragma once

#include <memory>
#include <string>

#include "history/history_backend.h"

struct sqlite3;

namespace quillory {

class SqliteHistory : public HistoryBackend {
public:
    ~SqliteHistory() override;

    // Opens or creates the database at path (missing folders are made with mode
    // 0700) and brings its layout up to date. A symbolic link, a FIFO or any other
    // file that is not a regular file is refused, as is a newer layout.
    static std::string Open(const std::string& path, bool create, std::unique_ptr<HistoryBackend>& opened);

    std::string Record(const RecordedScan& scan, const DirectoryRowSource& directories, int64_t* id) override;
    std::string RecordMany(const std::vector<RecordedScan>& scans) override;
    std::string ListScans(std::vector<ScanSummary>& scans, const std::optional<std::string>& base) override;
    std::string PreviousScan(const std::string& base, const std::string& host, const std::string& counting,
                             int64_t time, int64_t excludeId, std::optional<ScanSummary>& found) override;
    std::string LoadScan(int64_t id, RecordedScan& scan) override;
    std::string Prune(int64_t before, const std::optional<std::string>& base, uint64_t& removed) override;
    std::string Name() const override { return "History file " + path_; }

private:
    void Close();
    std::string Failure(const std::string& what) const;
    std::string OpenOnce(const std::string& path, bool create, bool& busy);
    std::string Configure();
    // Writes one scan inside the caller's transaction.
    struct Inserts;
    std::string WriteScan(Inserts& inserts, const RecordedScan& scan, const DirectoryRowSource& directories,
                          int64_t* id);

    sqlite3* db_ = nullptr;
    std::string path_;
};

}  // namespace quillory
