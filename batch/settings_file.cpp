#include "batch/settings_file.h"

#include <string_view>

#include "core/option_keys.h"
#include "core/clock.h"
#include "platform/ini_file.h"

namespace quillory {

namespace {

constexpr std::string_view kSection = "Options";

}  // namespace

std::string ReadBatchSettings(ReportOptions& options, RunState& run) {
    return ReadBatchSettings(IniFile::Load(run.SettingsFile), options, run);
}

std::string ReadBatchSettings(const IniFile& ini, ReportOptions& options, RunState& run) {
    // Keys a settings file does not have (the profile's view and page settings)
    // take their fresh values.
    ReportOptions freshOptions;
    RunState freshRun;
    const int64_t now = CurrentTime();
    std::string problem;
    auto read = [&](const OptionKey& key, ReportKind kind) {
        const FieldRef field = key.Field.Of(options, run, kind);
        if (!key.FileKey) return field.CopyFrom(key.Field.Of(freshOptions, freshRun, kind));
        const std::string name = key.FileKeyFor(kind);
        std::string fallback = key.FileDefaultFor(kind);
        if (key.Format == ValueFormat::Path) fallback = DefaultPath(fallback);
        const std::string value = ini.GetString(kSection, name, fallback);
        std::string refusal = ReadSettingsValue(key, field, value, now, run.ThousandsSeparator, name);
        if (!refusal.empty() && problem.empty()) problem = std::move(refusal);
        // A path cut at 254 characters names another file: the run must not use it.
        if (key.Format == ValueFormat::Path && problem.empty() && ini.IsCut(kSection, name))
            problem = "the value of " + name + " is longer than 254 characters";
    };
    // The general keys name the kind whose keys are read.
    for (const OptionKey& key : OptionKeys())
        if (key.IsGeneral()) read(key, run.ReportKind);
    for (const OptionKey& key : OptionKeys())
        if (key.Has(run.ReportKind)) read(key, run.ReportKind);
    // A Fleet summary that names no base lists every base, not the default "/".
    constexpr std::string_view kMissing = "\n";  // no value holds a line feed
    if (run.ReportKind == ReportKind::Growth && !options.Growth.Hosts.empty() &&
        ini.GetString(kSection, "GRBaseDirectory", kMissing) == kMissing)
        options.Growth.BaseDirectory.clear();
    return problem;
}

}  // namespace quillory
