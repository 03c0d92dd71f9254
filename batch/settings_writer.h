// Writes the batch settings file of one report, so that a report tuned in the
// window can be scheduled: `quillory -run FILE` then makes the same report.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/report_options.h"
#include "core/run_state.h"

namespace quillory {

// Key and value, in the order they are written: the general keys, then the keys
// of the kind, each value in the codes the settings reader accepts.
using BatchSettingsValues = std::vector<std::pair<std::string, std::string>>;
// run gives ReportFile, BaseDirsList and ReportType.
BatchSettingsValues BatchSettingsOf(const ReportOptions& options, const RunState& run);
// The dialogs' file: no base-directory list.
BatchSettingsValues BatchSettingsOf(ReportKind kind, const ReportOptions& options,
                                    const std::string& reportFile);

// The whole file: a comment saying how to run it, then section "Options". Values the
// reader would trim or unquote are written in quotes.
std::string BatchSettingsText(ReportKind kind, const ReportOptions& options,
                              const std::string& reportFile);

// Empty when the text reads back as these options; otherwise why not (a value
// with a line break or longer than the reader keeps, a year outside 1000 to 9999).
std::string BatchSettingsProblem(ReportKind kind, const ReportOptions& options,
                                 const std::string& reportFile);

}  // namespace quillory
