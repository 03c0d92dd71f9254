// A report's items as typed values, for the forms programs read: the same scan
// results the text forms show, with sizes and counts as integers and times as
// times. One description per kind; every machine-readable writer reads it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_time.h"
#include "core/report_context.h"

namespace quillory {

class ScanBase;

struct RecordValue {
    enum class Type : uint8_t { Text, Count, Signed, Real, Time, Flag, Null };
    const char* Key;
    Type Kind;
    std::string Text;
    uint64_t Count = 0;
    int64_t Signed = 0;
    double Real = 0;
    FileTime Time = kUnknownFileTime;
    bool Flag = false;
};

class Record {
public:
    void Text(const char* key, std::string_view value) { Add(key, RecordValue::Type::Text).Text = value; }
    void Count(const char* key, uint64_t value) { Add(key, RecordValue::Type::Count).Count = value; }
    void Signed(const char* key, int64_t value) { Add(key, RecordValue::Type::Signed).Signed = value; }
    void Real(const char* key, double value) { Add(key, RecordValue::Type::Real).Real = value; }
    void Time(const char* key, FileTime value) { Add(key, RecordValue::Type::Time).Time = value; }
    void Flag(const char* key, bool value) { Add(key, RecordValue::Type::Flag).Flag = value; }
    void Null(const char* key) { Add(key, RecordValue::Type::Null); }
    void Clear() { used_ = 0; }

    const RecordValue* begin() const { return values_.data(); }
    const RecordValue* end() const { return values_.data() + used_; }
    // The value of key, or null.
    const RecordValue* Find(std::string_view key) const;

private:
    // Values are reused from item to item, so that their texts keep their buffers.
    RecordValue& Add(const char* key, RecordValue::Type type);

    std::vector<RecordValue> values_;
    size_t used_ = 0;
};

struct ReportRecords {
    // A report of its own within the kind ("Fleet summary"); null: the kind's report.
    const char* Name = nullptr;
    // Facts of the kind for the report's first object (criteria and the like).
    std::function<void(Record&)> Describe;
    int64_t Count = 0;
    std::function<void(int64_t index, Record&)> Item;
    std::function<void(Record&)> Totals;
    // The items are directories an HTML report draws as a space map, the totals'
    // value of MapTotalKey their sum; null: the report has no map.
    const char* MapTotalKey = nullptr;
    bool MapByChange = false;  // coloured by growth since the scan compared with
    bool MapOwnSizes = false;  // a size is the directory's own files only: subtrees add up
};

// The records of the finished scan of the context's kind.
ReportRecords RecordsOf(ReportContext& context, const ScanBase& scan);

// Each kind's records, from its scan (of the kind's scanner class). The file kinds
// share theirs but for the search criteria they describe.
using DescribeCriteria = void (*)(const ReportOptions& options, Record& r);
ReportRecords FileRecords(ReportContext& context, const ScanBase& scan, DescribeCriteria criteria);
void FileListingCriteria(const ReportOptions& options, Record& r);
void LargeFilesCriteria(const ReportOptions& options, Record& r);
void DeletionCandidatesCriteria(const ReportOptions& options, Record& r);
void TimeRangeCriteria(const ReportOptions& options, Record& r);
ReportRecords DirectoryRecords(ReportContext& context, const ScanBase& scan);
ReportRecords GrowthRecords(ReportContext& context, const ScanBase& scan);

}  // namespace quillory
