// One row per report format: its settings-file code, its name, the kinds it can
// write and how its file is laid out. The option table, the settings check, the
// dialogs and the report pipeline read formats here, so that a new format is one
// new row (and its writer in report/report_format_writers.cpp).
#pragma once

#include <array>
#include <cstddef>

#include "core/option_keys.h"
#include "core/report_options.h"

namespace quillory {

struct ReportFormatRow {
    ReportFormat Format;
    const char* Code;       // the settings file's ReportFormat value
    const char* Name;       // as the dialogs and messages name it
    KindSet Kinds;          // the kinds that can be written in it
    const char* Extension;  // of a file saved in it, without the dot
    // A document that holds one report whole (a metrics file, an ncdu export): a run
    // cannot append several reports (BaseDirsList) to one file of it.
    bool OneReportPerFile;
    // Read by people and the report window (Regular, Tab-Delimited); the other forms
    // are for programs and are written with plain LF line ends.
    bool ForPeople;
    // The options dialogs' tooltip, when "for programs to read" does not say it.
    const char* Purpose = nullptr;
};

// By the enumeration's value.
inline constexpr std::array<ReportFormatRow, 6> kReportFormats{{
    {ReportFormat::Regular, "R", "Regular", kEveryKind, "txt", false, true},
    {ReportFormat::TabDelimited, "T", "Tab-Delimited", kEveryKind, "txt", false, true},
    {ReportFormat::JsonLines, "J", "JSON Lines", kEveryKind, "jsonl", false, false},
    {ReportFormat::Prometheus, "P", "Prometheus metrics",
     KindBit(ReportKind::DirectorySize) | KindBit(ReportKind::LargeFiles) | KindBit(ReportKind::Growth), "prom", true,
     false},
    {ReportFormat::NcduExport, "N", "ncdu export", KindBit(ReportKind::DirectorySize), "json", true, false},
    // A web page for mail and intranets: one document per report, like the metrics.
    {ReportFormat::Html, "H", "HTML", kEveryKind, "html", true, false,
     "Writes the report as one web page with a sortable table, for mail and intranet pages."},
}};

constexpr bool FormatsInEnumerationOrder() {
    for (size_t i = 0; i < kReportFormats.size(); ++i)
        if (static_cast<size_t>(kReportFormats[i].Format) != i) return false;
    return true;
}
static_assert(FormatsInEnumerationOrder(), "a format's row is found by its value");

inline constexpr auto kReportFormatCodes = [] {
    std::array<const char*, kReportFormats.size()> codes{};
    for (size_t i = 0; i < kReportFormats.size(); ++i) codes[i] = kReportFormats[i].Code;
    return codes;
}();

// The row of format; a value outside the enumeration gets Regular's, as the
// writers have always read such a stored value.
inline const ReportFormatRow& FormatRow(ReportFormat format) {
    const auto i = static_cast<size_t>(format);
    return i < kReportFormats.size() ? kReportFormats[i] : kReportFormats[0];
}

inline bool FormatWrites(ReportFormat format, ReportKind kind) { return (FormatRow(format).Kinds & KindBit(kind)) != 0; }

}  // namespace quillory
