// Runs reports the way a batch run does, with the clock and the system facts fixed,
// and hands back the text.
#pragma once

#include <string>
#include <vector>

#include "core/globals.h"
#include "core/report_options.h"
#include "platform/temp_file.h"
#include "report/text_format.h"

namespace quillory {
// Cells in the conventions the process-wide options and run state hold now.
inline TextStyle CurrentStyle() { return TextStyleOf(Options(), Run()); }
}  // namespace quillory

namespace quillory::testing {

// Monday, December 14, 2026 10:05 UTC.
int64_t FixedNow();

// Computer "PC1", Linux "Test 1", kernel "6.1"; default separators; MDY dates;
// clock at FixedNow(); batch mode with the work file in a private temp file. Reports
// run in the context given: the process's (which SetClockForTesting moves), or one
// of the test's own, which nothing else touches.
class ReportHarness {
public:
    explicit ReportHarness(ReportContext& context = ProcessContext());
    ~ReportHarness();

    ReportContext& Context() const { return context_; }

    // Scans and writes one report of kind; returns the lines it appended.
    std::vector<std::string> Produce(ReportKind kind);
    // The same, as the bytes appended: for the forms with LF line ends.
    std::string ProduceText(ReportKind kind);
    const std::string& WorkFile() const { return workFile_.Path(); }

private:
    ReportContext& context_;
    PrivateWorkFile workFile_;
    size_t consumed_ = 0;
};

// The header lines every report of this harness starts with.
std::vector<std::string> SharedHeader(const std::string& title, const std::string& baseDirectory);

// a followed by b.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b);

// Expected-versus-actual comparison that names the first differing line.
void ExpectLines(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

}  // namespace quillory::testing
