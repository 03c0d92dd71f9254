// HTML: one self-contained page for mail and intranets. The header facts and the
// items' table are semantic HTML with the figures as the Regular form writes them;
// the page needs no resource from elsewhere and reads fully without its script,
// which only adds sorting by a column.
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "core/report_kinds.h"
#include "report/html_growth_chart.h"
#include "report/html_space_map.h"
#include "report/html_text.h"
#include "report/machine_report.h"
#include "report/report_records.h"
#include "report/text_format.h"
#include "scan/growth_scan.h"
#include "scan/scan_base.h"

#ifndef QUILLORY_VERSION
#define QUILLORY_VERSION "0.0.0"
#endif

namespace quillory {

namespace {

// Light and dark pages by the reader's setting; print on whatever paper the
// printer holds (A4 or Letter) with rows never split across pages.
constexpr const char* kStyle = R"(:root{color-scheme:light dark;--fg:#1b1b1b;--bg:#fff;--rule:#c8c8c8;--head:#eef1f4;--stripe:#f7f8fa;--size:#0b7a75;--allocated:#c46a00}
@media (prefers-color-scheme:dark){:root{--fg:#e4e4e4;--bg:#16181b;--rule:#3c4046;--head:#23272c;--stripe:#1c1f23;--size:#3cc4b9;--allocated:#f0a04b}}
body{font:14px/1.4 system-ui,sans-serif;color:var(--fg);background:var(--bg);margin:1.5em}
h1{font-size:1.4em;margin:0 0 .5em}h2{font-size:1.1em}
dl.facts{display:grid;grid-template-columns:max-content auto;gap:.15em 1em;margin:0 0 1em}
dl.facts dt{font-weight:600}dl.facts dd{margin:0;overflow-wrap:anywhere}
table{border-collapse:collapse;width:100%}caption{text-align:left;padding:.3em 0}
th,td{border-bottom:1px solid var(--rule);padding:.2em .5em;text-align:left;vertical-align:top}
th{background:var(--head);cursor:pointer}tbody tr:nth-child(even){background:var(--stripe)}
td.n,th.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
td.t{overflow-wrap:anywhere}
figure.map{margin:0 0 1.5em}figure.map>svg{display:block;width:100%;height:auto;max-width:960px}
figure.map text{font-size:11px;fill:#111;pointer-events:none}
figure.chart{margin:0 0 1.5em}figure.chart>svg{display:block;width:100%;height:auto;max-width:960px}
figure.chart text{font-size:11px;fill:var(--fg)}figure.chart .size-tick{text-anchor:end}
figure.chart .axis{stroke:var(--fg)}figure.chart .grid{stroke:var(--rule)}
figure.chart polyline,ul.legend line{fill:none;stroke-width:2.5;stroke-linejoin:round}
.size{stroke:var(--size)}circle.size{fill:var(--size)}.allocated{stroke:var(--allocated)}circle.allocated{fill:var(--allocated)}
figure.chart circle{stroke:none}
ul.legend{list-style:none;padding:0;margin:.4em 0;display:flex;flex-wrap:wrap;gap:.3em 1.2em}
@page{margin:15mm}
@media print{body{margin:0;font-size:9pt;color:#000;background:#fff}figure.map,figure.chart{break-inside:avoid}th{background:#eee}thead{display:table-header-group}tr{break-inside:avoid}}
)";

// Clicking a heading sorts by its column; numbers by the value each cell keeps.
constexpr const char* kScript = R"(document.querySelectorAll('table.items').forEach(function(t){
t.querySelectorAll('thead th').forEach(function(h,i){h.tabIndex=0;function sort(){
var b=t.tBodies[0],r=Array.prototype.slice.call(b.rows),d=h.getAttribute('aria-sort')==='ascending'?-1:1;
t.querySelectorAll('thead th').forEach(function(o){o.removeAttribute('aria-sort');});
h.setAttribute('aria-sort',d>0?'ascending':'descending');
r.sort(function(x,y){var p=x.cells[i],q=y.cells[i];if(!p||!q)return 0;var u=p.getAttribute('data-v'),w=q.getAttribute('data-v');
if(u!==null&&w!==null)return(Number(u)-Number(w))*d;return p.textContent.localeCompare(q.textContent)*d;});
r.forEach(function(x){b.appendChild(x);});}
h.addEventListener('click',sort);h.addEventListener('keydown',function(e){if(e.key==='Enter')sort();});});});
)";

std::string TrimSpaces(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// "size_percent" -> "Size percent": the record keys, which the JSON Lines schema
// documents, are the page's column names.
std::string HeadingOf(const char* key) {
    std::string heading(key);
    for (char& c : heading)
        if (c == '_') c = ' ';
    if (!heading.empty() && heading[0] >= 'a' && heading[0] <= 'z') heading[0] = static_cast<char>(heading[0] - 'a' + 'A');
    return heading;
}

bool IsNumber(const RecordValue& v) {
    using T = RecordValue::Type;
    return v.Kind == T::Count || v.Kind == T::Signed || v.Kind == T::Real;
}

// A value as the Regular form writes it, in the report's separators and date order.
std::string ShownValue(const TextStyle& style, const RecordValue& v) {
    using T = RecordValue::Type;
    switch (v.Kind) {
    case T::Text: return HtmlText(v.Text);
    case T::Count: return FormatUnsignedCount(style, v.Count);
    case T::Signed: return FormatCount(style, v.Signed);
    case T::Real: return TrimSpaces(FormatDecimalPercent(style, v.Real));
    case T::Time: return TrimSpaces(FormatFileTime(style, v.Time));
    case T::Flag: return v.Flag ? "Yes" : "No";
    default: return {};
    }
}

// The value a sorting script compares: the number itself, locale-free.
std::string SortValue(const RecordValue& v) {
    using T = RecordValue::Type;
    switch (v.Kind) {
    case T::Count: return std::to_string(v.Count);
    case T::Signed: return std::to_string(v.Signed);
    case T::Real: return std::to_string(static_cast<int64_t>(v.Real * 10000));
    case T::Time: return v.Time == kUnknownFileTime ? "" : std::to_string(FileTimeSeconds(v.Time));
    default: return {};
    }
}

void AppendFact(std::string& out, std::string_view term, std::string_view shown) {
    out += "<dt>";
    out += term;
    out += "</dt><dd>";
    out += shown;
    out += "</dd>\n";
}

void AppendFacts(std::string& out, const TextStyle& style, const Record& record) {
    for (const RecordValue& v : record) AppendFact(out, HeadingOf(v.Key), ShownValue(style, v));
}

void AppendCell(std::string& out, const TextStyle& style, const RecordValue* v) {
    if (!v) {
        out += "<td></td>";
        return;
    }
    if (IsNumber(*v) || v->Kind == RecordValue::Type::Time) {
        const std::string sort = SortValue(*v);
        out += IsNumber(*v) ? "<td class=\"n\"" : "<td";
        if (!sort.empty()) out += " data-v=\"" + sort + '"';
        out += '>';
    } else {
        out += "<td class=\"t\">";
    }
    out += ShownValue(style, *v);
    out += "</td>";
}

// A directory of the report for the space map, by its path below the base.
void AddMapDirectory(std::vector<MapDirectory>& directories, const Record& record, const std::string& base) {
    const RecordValue* type = record.Find("type");
    const RecordValue* path = record.Find("path");
    const RecordValue* size = record.Find("size");
    if (!size) size = record.Find("new_size");
    if (!type || type->Text != "directory" || !path || !size) return;
    MapDirectory d;
    std::string_view relative = path->Text;
    // Directory Size gives whole paths, Growth paths below the base.
    if (!base.empty() && relative == base)
        relative = {};
    else if (!base.empty() && relative.size() > base.size() && relative.substr(0, base.size()) == base &&
             (base.back() == '/' || relative[base.size()] == '/'))
        relative.remove_prefix(base.size() + (base.back() == '/' ? 0 : 1));
    d.Path = relative;
    d.Size = size->Count;
    if (const RecordValue* change = record.Find("change")) {
        d.HasChange = true;
        d.Change = change->Signed;
    }
    const RecordValue* presence = record.Find("presence");
    d.New = presence && presence->Text == "new";
    directories.push_back(std::move(d));
}

// The Growth page's chart: the scans recorded before this one and this one.
std::string GrowthChartSection(const GrowthScan& scan, const std::string& base, const TextStyle& style) {
    std::vector<ChartScan> scans;
    for (const ScanSummary& s : scan.RecordedScans()) scans.push_back({s, false});
    if (!scan.WasCancelled()) scans.push_back({scan.Current(), true});
    std::string out = HtmlGrowthChart(scans, base, style);
    if (out.empty()) return out;
    out.insert(0, "<section>\n<h2>Total size over time</h2>\n");
    if (!scan.RecordedScansProblem().empty())
        out += "<p><strong>The earlier scans could not be read: " + HtmlText(scan.RecordedScansProblem()) + "</strong></p>\n";
    out += "</section>\n";
    return out;
}

// The page is written in pieces of whole lines; the output ends each with LF.
void Emit(ReportOutput& output, std::string& text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    output.WriteLine(text);
}

}  // namespace

void WriteHtmlReport(const MachineReport& report) {
    ReportContext& context = report.Context;
    const CommonReportOptions& o = report.Options();
    const ReportKindRow& kind = KindRow(context.Kind());
    const TextStyle style = TextStyleOf(context.Options, context.Run);
    ReportRecords records = RecordsOf(context, report.Scan);
    Record record;
    std::string out;

    out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<meta name=\"generator\" content=\"Quillory " QUILLORY_VERSION "\">\n<title>";
    const std::string name = records.Name ? records.Name : kind.Name + std::string(" report");
    out += name;
    if (!o.BaseDirectory.empty()) {
        out += ": ";
        AppendHtmlText(out, o.BaseDirectory);
    }
    out += "</title>\n<style>\n";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n<header>\n<h1>";
    out += name;
    out += "</h1>\n<dl class=\"facts\">\n";
    if (!o.BaseDirectory.empty() || !records.Name) AppendFact(out, "Base directory", HtmlText(o.BaseDirectory));
    AppendFact(out, "Computer", HtmlText(context.Run.ComputerName));
    AppendFact(out, "Date", HtmlText(FormatReportDate(report.Now)));
    if (!o.Notes.empty()) AppendFact(out, "Notes", HtmlText(o.Notes));
    records.Describe(record);
    AppendFacts(out, style, record);
    out += "</dl>\n</header>\n<main>\n";
    Emit(report.Out, out);

    // Items of one kind may leave a value out (a directory not in the compared
    // scan has no change), so the columns are every key any item has, in order.
    const bool mapped = records.MapTotalKey != nullptr;
    std::vector<const char*> keys;
    std::vector<MapDirectory> directories;
    for (int64_t i = 0; i < records.Count; ++i) {
        record.Clear();
        records.Item(i, record);
        for (const RecordValue& v : record) {
            bool known = false;
            for (const char* key : keys) known = known || std::string_view(key) == v.Key;
            if (!known) keys.push_back(v.Key);
        }
        if (mapped) AddMapDirectory(directories, record, o.BaseDirectory);
    }
    if (mapped) {
        record.Clear();
        records.Totals(record);
        const RecordValue* total = record.Find(records.MapTotalKey);
        out = HtmlSpaceMap(directories, total ? total->Count : 0, records.MapByChange, records.MapOwnSizes, style);
        if (!out.empty()) {
            out.insert(0, "<section>\n<h2>Space map</h2>\n");
            out += "</section>\n";
            Emit(report.Out, out);
        }
    }
    // A Growth report of one base charts its scans; the Fleet summary is of many.
    if (const auto* growth = dynamic_cast<const GrowthScan*>(&report.Scan)) {
        out = GrowthChartSection(*growth, o.BaseDirectory, style);
        if (!out.empty()) Emit(report.Out, out);
    }
    // Which columns hold numbers, to right-align their headings with them.
    std::vector<bool> numeric(keys.size(), false);

    out = "<table class=\"items\">\n<caption>";
    out += FormatCount(style, records.Count);
    out += records.Count == 1 ? " item" : " items";
    out += "</caption>\n<thead>\n<tr><th scope=\"col\" class=\"n\">#</th>";
    if (records.Count > 0) {
        record.Clear();
        records.Item(0, record);
    }
    for (size_t k = 0; k < keys.size(); ++k) {
        const RecordValue* v = records.Count > 0 ? record.Find(keys[k]) : nullptr;
        numeric[k] = v && IsNumber(*v);
        out += numeric[k] ? "<th scope=\"col\" class=\"n\">" : "<th scope=\"col\">";
        out += HeadingOf(keys[k]);
        out += "</th>";
    }
    out += "</tr>\n</thead>\n<tbody>\n";
    Emit(report.Out, out);

    for (int64_t i = 0; i < records.Count; ++i) {
        record.Clear();
        records.Item(i, record);
        out = "<tr><td class=\"n\" data-v=\"" + std::to_string(i + 1) + "\">" + FormatCount(style, i + 1) + "</td>";
        for (const char* key : keys) AppendCell(out, style, record.Find(key));
        out += "</tr>\n";
        Emit(report.Out, out);
    }

    // A table body needs a row; a report without items says so in it.
    if (records.Count == 0) {
        out = "<tr class=\"none\"><td colspan=\"" + std::to_string(keys.size() + 1) + "\">No items.</td></tr>";
        Emit(report.Out, out);
    }
    out = "</tbody>\n</table>\n<section>\n<h2>Totals</h2>\n<dl class=\"facts\">\n";
    AppendFact(out, "Items", FormatCount(style, records.Count));
    record.Clear();
    records.Totals(record);
    AppendFacts(out, style, record);
    AppendFact(out, "Unreadable directories", FormatCount(style, report.Scan.GetUnreadableDirectories()));
    out += "</dl>\n";
    if (report.Scan.WasCancelled())
        out += "<p><strong>The scan was cancelled: the report is incomplete.</strong></p>\n";
    else if (!report.Complete)
        out += "<p><strong>Some directories could not be read: the figures leave them out.</strong></p>\n";
    out += "</section>\n</main>\n<footer><p>Written by Quillory " QUILLORY_VERSION "</p></footer>\n<script>\n";
    out += kScript;
    out += "</script>\n</body>\n</html>\n";
    Emit(report.Out, out);
}

}  // namespace quillory
