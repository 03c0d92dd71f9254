// Run-time facts that are not options: the kind being produced, the mode, the
// report work file, the system and locale facts, and the writers' flags.
#pragma once

#include <cstdint>
#include <string>

#include "core/report_options.h"

namespace quillory {

struct RunState {
    quillory::ReportKind ReportKind = quillory::ReportKind::FileListing;
    bool BatchMode = false;
    std::string SettingsFile;
    std::string BaseDirsList;
    std::string ReportWorkFile;
    // When set, writers append through this descriptor (the locked report file of a
    // batch run) and never reopen ReportWorkFile by name.
    int ReportWorkFd = -1;
    std::string InstallPath;

    std::string ComputerName;
    int32_t OsFamily = 0;
    std::string OsName = "unknown";
    std::string OsProduct;
    std::string OsVersion;
    std::string OsBuild;
    bool MetricUnits = false;
    std::string DecimalSeparator = ".";
    std::string ThousandsSeparator = ",";

    // Paper width in twips that reports are laid out for (Letter without a printer).
    int32_t PaperWidth = 12240;

    bool TabHeaderPending = true;
};

}  // namespace quillory
