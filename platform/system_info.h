// Computer, operating-system and locale facts, taken once at start-up.
#pragma once

#include <string>

#include "core/report_options.h"

namespace quillory {

struct SystemFacts {
    std::string ComputerName;  // gethostname; empty when it fails
    int OsFamily = 6;
    std::string OsName = "Linux";
    std::string OsProduct;  // PRETTY_NAME of /etc/os-release
    std::string OsVersion;  // kernel "major.minor"
    std::string OsBuild;    // full kernel release and version
};

struct LocaleFacts {
    std::string DecimalSeparator = ".";
    std::string ThousandsSeparator = ",";
    bool MetricUnits = false;
    DateFormat DateOrder = DateFormat::MDY;
};

SystemFacts ReadSystemFacts();

// Reads the calling thread's current locale (the user's after setlocale(LC_ALL, "")).
// Empty separators keep the defaults; a no-break space becomes a blank.
LocaleFacts ReadLocaleFacts();

// Parsing helpers, exposed for tests.
std::string OsReleasePrettyName(const std::string& osReleaseText);
std::string KernelMajorMinor(const std::string& release);
DateFormat DateOrderFromPattern(const std::string& dFmt);  // "%d/%m/%Y" -> DMY
std::string NormaliseSeparator(const std::string& sep, const std::string& fallback);

// The facts of the user's locale as the environment names it, read without changing
// the process's own locale; a locale that cannot be loaded gives the defaults.
LocaleFacts ReadUserLocaleFacts();

}  // namespace quillory
