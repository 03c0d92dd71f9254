/*
 * Produces a batch settings file from a report's options and finds values such a file could not
 * keep. BatchSettingsOf walks the option keys in the reader's order (general keys, then those of
 * the report kind) and spells each file key with SettingsValueText. BatchSettingsText adds a
 * comment header and quotes values the reader would otherwise strip. BatchSettingsProblem names
 * the first value with a line break, more than 254 characters or a date outside the years 1000 to
 * 9999.
 */
#include "batch/settings_writer.h"

#include "batch/settings_values.h"
#include "core/option_keys.h"

namespace quillory {

namespace {

// The settings reader keeps at most this many characters of a value.
constexpr size_t kMaxValueLength = 254;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The reader drops blanks at both ends of a value and one pair of matching quotes
// around it; such a value is wrapped in quotes, which the reader then removes.
std::string QuotedIfNeeded(const std::string& value) {
    if (value.empty()) return value;
    // The reader strips a blank at either end, so such a value is quoted to keep it.
    const bool blankAtEnd = IsBlank(value.front()) || IsBlank(value.back());
    const bool quoteAround = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                             value.back() == value.front();
    // A value already wrapped in matching quotes gets a second pair, so the reader removes only
    // the outer one.
    return blankAtEnd || quoteAround ? '"' + value + '"' : value;
}

}  // namespace

BatchSettingsValues BatchSettingsOf(const ReportOptions& options, const RunState& run) {
    // The bindings hand out fields to write into; these copies are never changed.
    ReportOptions o = options;
    RunState r;
    r.ReportKind = run.ReportKind;
    r.ReportWorkFile = run.ReportWorkFile;
    r.BaseDirsList = run.BaseDirsList;
    BatchSettingsValues values;
    auto write = [&](const OptionKey& key) {
        // Keys without a file key are not written; the reader gives them fresh values.
        if (key.FileKey)
            values.emplace_back(key.FileKeyFor(r.ReportKind), SettingsValueText(key, key.Field.Of(o, r, r.ReportKind)));
    };
    for (const OptionKey& key : OptionKeys())
        if (key.IsGeneral()) write(key);
    for (const OptionKey& key : OptionKeys())
        if (key.Has(r.ReportKind)) write(key);
    return values;
}

BatchSettingsValues BatchSettingsOf(ReportKind kind, const ReportOptions& options,
                                    const std::string& reportFile) {
    RunState run;
    run.ReportKind = kind;
    run.ReportWorkFile = reportFile;
    return BatchSettingsOf(options, run);
}

std::string BatchSettingsText(ReportKind kind, const ReportOptions& options,
                              const std::string& reportFile) {
    std::string text =
        "; Quillory batch settings: a " + std::string(ReportTitle(kind)).substr(sizeof "Quillory " - 1) +
        ".\n"
        "; Run it with:  quillory -run THIS_FILE\n"
        "; The reports of the run replace ReportFile when the run ends.\n"
        "; BaseDirsList may name a file of base directories, one per line.\n"
        "[Options]\n";
    for (const auto& [key, value] : BatchSettingsOf(kind, options, reportFile))
        text += key + '=' + QuotedIfNeeded(value) + '\n';
    return text;
}

std::string BatchSettingsProblem(ReportKind kind, const ReportOptions& options,
                                 const std::string& reportFile) {
    for (const auto& [key, value] : BatchSettingsOf(kind, options, reportFile)) {
        // The first offending key in write order is the one named.
        if (value.find_first_of("\r\n") != std::string::npos)
            return "The value of " + key + " holds a line break, which a settings file cannot keep.";
        if (value.size() > kMaxValueLength)
            return "The value of " + key + " is longer than " + std::to_string(kMaxValueLength) +
                   " characters, which a settings file cannot keep.";
    }
    RunState run;
    ReportOptions o = options;
    // run is fresh here, so the date-time fields come from options alone.
    for (const OptionKey& key : OptionKeys()) {
        if (key.Format != ValueFormat::DateTime || !key.Has(kind)) continue;
        int year = 0;
        // Only the year is used and the code is discarded; a time localtime_r cannot convert gives
        // year 0 and is refused as well.
        DateTimeCode(key.Field.Of(o, run, kind).Number(), &year);
        if (year < 1000 || year > 9999)
            return "A date of the time range lies outside the years 1000 to 9999, which a "
                   "settings file cannot keep.";
    }
    return "";
}

}  // namespace quillory
