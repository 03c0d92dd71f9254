// Prometheus text exposition format, for node_exporter's textfile collector: one
// group per metric with its HELP and TYPE lines, every series labelled with the
// host and base directory so that several reports can sit side by side.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/report_kinds.h"
#include "report/machine_report.h"
#include "report/machine_text.h"
#include "report/prometheus_series.h"
#include "report/report_kind_parts.h"
#include "report/report_records.h"
#include "scan/scan_base.h"

namespace quillory {

namespace {

// One sample line of a metric: its own labels already formatted, and its value as text.
struct Series {
    std::string Labels;  // inside the braces, after host and base
    std::string Value;
};

// Name and Help point to the strings passed to Add; Rows keeps samples in the order they were
// added.
struct Metric {
    const char* Name;
    const char* Help;
    std::vector<Series> Rows;
};

}  // namespace

class PrometheusMetrics {
public:
    // The host and base labels are escaped once here and put into every sample line by Write.
    PrometheusMetrics(const std::string& host, const std::string& base)
        : common_("host=" + PrometheusLabelValue(host) + ",base=" + PrometheusLabelValue(base)) {}

    // A name seen before gets the new sample in its existing group, and the new help text is
    // ignored. A new name opens a group at the end, so groups come out in the order of their first
    // Add. The lookup is linear over the metrics.
    void Add(const char* name, const char* help, std::string labels, std::string value) {
        auto it = std::find_if(metrics_.begin(), metrics_.end(), [name](const Metric& m) { return std::strcmp(m.Name, name) == 0; });
        if (it == metrics_.end()) it = metrics_.insert(metrics_.end(), Metric{name, help, {}});
        it->Rows.push_back({std::move(labels), std::move(value)});
    }

    // Every series of a metric together, as the format requires.
    void Write(ReportOutput& out) const {
        std::string line;
        for (const Metric& m : metrics_) {
            out.WriteLine(std::string("# HELP ") + m.Name + " " + m.Help);
            out.WriteLine(std::string("# TYPE ") + m.Name + " gauge");
            for (const Series& s : m.Rows) {
                line = m.Name;
                line += '{';
                line += common_;
                // An empty labels string gives only host and base, e.g.
                // quillory_growth_total_bytes{host="a",base="/b"} 42.
                if (!s.Labels.empty()) line += "," + s.Labels;
                line += "} ";
                line += s.Value;
                out.WriteLine(line);
            }
        }
    }

private:
    std::string common_;
    std::vector<Metric> metrics_;
};

namespace {

// Builds name="value" with the value escaped and quoted, e.g. Label("kind", "x") gives kind="x".
std::string Label(const char* name, std::string_view value) { return std::string(name) + "=" + PrometheusLabelValue(value); }

// A key missing from the record reads as 0 (or as empty text below), so its series still get a
// sample.
uint64_t CountOf(const Record& r, const char* key) {
    const RecordValue* v = r.Find(key);
    return v ? v->Count : 0;
}

int64_t SignedOf(const Record& r, const char* key) {
    const RecordValue* v = r.Find(key);
    return v ? v->Signed : 0;
}

std::string TextOf(const Record& r, const char* key) {
    const RecordValue* v = r.Find(key);
    return v ? v->Text : std::string();
}

}  // namespace

void SizeTotalSeries(PrometheusMetrics& metrics, const std::string& kindLabel, const Record& totals) {
    metrics.Add("quillory_report_size_bytes", "Total bytes of the report's items.", kindLabel,
                std::to_string(CountOf(totals, "size")));
    metrics.Add("quillory_report_files", "Files the report counts.", kindLabel, std::to_string(CountOf(totals, "files")));
}

// These series carry no kind label, only host and base.
void GrowthTotalSeries(PrometheusMetrics& metrics, const std::string&, const Record& totals) {
    metrics.Add("quillory_growth_total_bytes", "Change of the base's bytes since the scan compared with.", {},
                std::to_string(SignedOf(totals, "change")));
    metrics.Add("quillory_growth_total_files", "Change of the base's file count since the scan compared with.", {},
                std::to_string(SignedOf(totals, "files_change")));
}

void DirectorySizeItemSeries(PrometheusMetrics& metrics, const ReportOptions& options, const Record& r) {
    // A negative MetricsDepth counts as 0, so only depth-0 items get series. With 2, items of
    // depth 0, 1 and 2 get series, and deeper ones are skipped.
    if (CountOf(r, "depth") > static_cast<uint64_t>(std::max(options.DirectorySize.MetricsDepth, 0))) return;
    const std::string path = Label("path", TextOf(r, "path"));
    metrics.Add("quillory_directory_size_bytes", "Bytes of the files of the directory, as the report shows them.", path,
                std::to_string(CountOf(r, "size")));
    metrics.Add("quillory_directory_files", "Files of the directory, as the report counts them.", path,
                std::to_string(CountOf(r, "files")));
}

void LargeFilesItemSeries(PrometheusMetrics& metrics, const ReportOptions&, const Record& r) {
    metrics.Add("quillory_large_file_size_bytes", "Size of a file at or above the report's size.",
                Label("path", TextOf(r, "path")), std::to_string(CountOf(r, "size")));
}

void GrowthItemSeries(PrometheusMetrics& metrics, const ReportOptions&, const Record& r) {
    // A directory one of the scans could not read has no change to show: no sample
    // rather than a made-up zero.
    if (!r.Find("change")) return;
    const std::string type = TextOf(r, "type");
    // Owner rows go to their own metric labelled by owner. Every other type goes to
    // quillory_growth_bytes with its type as the item label.
    if (type == "owner")
        metrics.Add("quillory_owner_growth_bytes", "Change of an owner's bytes since the scan compared with.",
                    Label("owner", TextOf(r, "owner")), std::to_string(SignedOf(r, "change")));
    else
        metrics.Add("quillory_growth_bytes", "Change of a directory's or large file's bytes since the scan compared with.",
                    Label("item", type) + "," + Label("path", TextOf(r, "path")), std::to_string(SignedOf(r, "change")));
}

void WritePrometheusMetrics(const MachineReport& report) {
    ReportContext& context = report.Context;
    const ReportKind kind = context.Kind();
    const ReportKindParts& parts = PartsOf(kind);
    PrometheusMetrics metrics(context.Run.ComputerName, report.Options().BaseDirectory);
    const std::string kindLabel = Label("kind", KindRow(kind).Code);
    // The three scan series are added first, so their groups lead the output.
    metrics.Add("quillory_scan_timestamp_seconds", "When the report was written, in seconds since 1970.", kindLabel,
                std::to_string(report.Now));
    metrics.Add("quillory_scan_complete", "1 when every directory was read and the scan ran to its end, else 0.",
                kindLabel, report.Complete ? "1" : "0");
    metrics.Add("quillory_scan_unreadable_directories", "Directories the scan could not read.", kindLabel,
                std::to_string(report.Scan.GetUnreadableDirectories()));

    ReportRecords records = RecordsOf(context, report.Scan);
    Record record;
    records.Totals(record);
    parts.TotalSeries(metrics, kindLabel, record);
    // Kinds whose row has no ItemSeries write only totals; TotalSeries is set in every row of the
    // table and is called without a check.
    if (parts.ItemSeries) {
        for (int64_t i = 0; i < records.Count; ++i) {
            // One record is reused: Clear empties it before each item is read into it.
            record.Clear();
            records.Item(i, record);
            parts.ItemSeries(metrics, context.Options, record);
        }
    }
    // Nothing is written until every series is gathered, so a metric's samples stay together even
    // when items add to several metrics in turn.
    metrics.Write(report.Out);
}

}  // namespace quillory
