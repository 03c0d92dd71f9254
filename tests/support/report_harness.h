// Runs reports the way a batch run does, with the clock and the system facts fixed,
// and hands back the text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/report_context.h"
#include "core/report_options.h"
#include "platform/temp_file.h"
#include "report/text_format.h"

namespace quillory::testing {

// Monday, December 14, 2026 10:05 UTC.
int64_t FixedNow();

// Computer "PC1", Linux "Test 1", kernel "6.1"; default separators; MDY dates;
// clock at FixedNow(); batch mode with the work file in a private temp file. Reports
// run in a context of the harness's own, fresh for each harness, or in the one given.
class ReportHarness {
public:
    ReportHarness();
    explicit ReportHarness(ReportContext& context);
    ~ReportHarness();
    ReportHarness(const ReportHarness&) = delete;
    ReportHarness& operator=(const ReportHarness&) = delete;

    ReportContext& Context() const { return context_; }
    ReportOptions& Options() const { return context_.Options; }
    RunState& Run() const { return context_.Run; }
    ScanStatistics& Statistics() const { return context_.Statistics; }
    ReportControl& Control() const { return context_.Control; }
    // Cells in the conventions the context holds now.
    TextStyle Style() const { return TextStyleOf(context_.Options, context_.Run); }

    // Scans and writes one report of kind; returns the lines it appended.
    std::vector<std::string> Produce(ReportKind kind);
    // The same, as the bytes appended: for the forms with LF line ends.
    std::string ProduceText(ReportKind kind);
    const std::string& WorkFile() const { return workFile_.Path(); }

private:
    void TakeFixedFacts();

    std::unique_ptr<OwnedReportContext> owned_;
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
