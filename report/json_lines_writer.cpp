// JSON Lines: one object describing the report, one per item, one with the
// totals. Keys are stable and documented in docs/quillory-report.schema.json.
#include <cmath>
#include <cstdio>

#include "core/report_formats.h"
#include "core/report_kinds.h"
#include "report/machine_report.h"
#include "report/machine_text.h"
#include "report/report_records.h"
#include "scan/scan_base.h"

#ifndef QUILLORY_VERSION
// This fallback becomes the "version" field when the build defines no version.
#define QUILLORY_VERSION "0.0.0"
#endif

namespace quillory {

namespace {

// Raised when a key changes meaning or goes; new keys leave it as it is.
constexpr int kSchemaVersion = 1;

// The key is written as given, with no escaping.
void AppendKey(std::string& out, const char* key) {
    out += '"';
    out += key;
    out += "\":";
}

// Real numbers with a point in every locale, and never as NaN or infinity, which
// JSON cannot hold.
void AppendReal(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    // Four decimals, so 12.5 gives "12.5000". snprintf may write the locale's comma, which the
    // loop turns into a point.
    const int n = std::snprintf(buffer, sizeof buffer, "%.4f", value);
    for (int i = 0; i < n; ++i) out += buffer[i] == ',' ? '.' : buffer[i];
}

// Each time gives two members: the key as ISO local time and key_epoch in seconds. An unknown time
// writes both as null, so a record's key set does not depend on the value.
void AppendTime(std::string& out, const char* key, FileTime time) {
    if (time == kUnknownFileTime) {
        AppendKey(out, key);
        out += "null,";
        out += '"';
        out += key;
        out += "_epoch\":null";
        return;
    }
    const int64_t seconds = FileTimeSeconds(time);
    AppendKey(out, key);
    AppendJsonString(out, IsoLocalTime(seconds));
    out += ",\"";
    out += key;
    out += "_epoch\":";
    out += std::to_string(seconds);
}

void AppendValue(std::string& out, const RecordValue& v) {
    using T = RecordValue::Type;
    switch (v.Kind) {
    // Text and Time write their own keys, since AppendJsonText takes the key and AppendTime writes
    // two.
    case T::Text: AppendJsonText(out, v.Key, v.Text); return;
    case T::Time: AppendTime(out, v.Key, v.Time); return;
    default: break;
    }
    AppendKey(out, v.Key);
    switch (v.Kind) {
    case T::Count: out += std::to_string(v.Count); break;
    case T::Signed: out += std::to_string(v.Signed); break;
    case T::Real: AppendReal(out, v.Real); break;
    case T::Flag: out += v.Flag ? "true" : "false"; break;
    default: out += "null"; break;
    }
}

// A comma goes before every value, so the caller must already have written a member.
void AppendRecord(std::string& out, const Record& record) {
    for (const RecordValue& v : record) {
        out += ',';
        AppendValue(out, v);
    }
}

}  // namespace

void WriteJsonLines(const MachineReport& report) {
    ReportContext& context = report.Context;
    const CommonReportOptions& o = report.Options();
    const ReportKindRow& kind = KindRow(context.Kind());
    ReportRecords records = RecordsOf(context, report.Scan);
    Record record;
    std::string line;

    line = "{\"record\":\"report\",\"schema\":" + std::to_string(kSchemaVersion);
    line += ",\"program\":\"quillory\",\"version\":";
    AppendJsonString(line, QUILLORY_VERSION);
    line += ",\"kind\":";
    AppendJsonString(line, kind.Code);
    line += ",\"kind_name\":";
    AppendJsonString(line, kind.Name);
    line += ',';
    AppendJsonText(line, "base", o.BaseDirectory);
    line += ',';
    AppendJsonText(line, "host", context.Run.ComputerName);
    line += ",\"time\":";
    AppendJsonString(line, IsoUtcTime(report.Now));
    line += ",\"time_epoch\":" + std::to_string(report.Now);
    line += ",\"options\":{";
    // Notes come first inside "options", so the record's leading commas follow a member.
    AppendJsonText(line, "notes", o.Notes);
    record.Clear();
    records.Describe(record);
    AppendRecord(line, record);
    line += "}}";
    report.Out.WriteLine(line);

    for (int64_t i = 0; i < records.Count; ++i) {
        record.Clear();
        records.Item(i, record);
        // seq counts from 1, matching the HTML table's first column.
        line = "{\"record\":\"item\",\"seq\":" + std::to_string(i + 1);
        AppendRecord(line, record);
        line += '}';
        report.Out.WriteLine(line);
    }

    record.Clear();
    records.Totals(record);
    line = "{\"record\":\"totals\",\"items\":" + std::to_string(records.Count);
    AppendRecord(line, record);
    // These figures come from the scan and the run, not from the totals record, and close the last
    // line.
    line += ",\"unreadable_directories\":" + std::to_string(report.Scan.GetUnreadableDirectories());
    line += ",\"cancelled\":";
    line += report.Scan.WasCancelled() ? "true" : "false";
    line += ",\"complete\":";
    line += report.Complete ? "true" : "false";
    line += '}';
    report.Out.WriteLine(line);
}

}  // namespace quillory
