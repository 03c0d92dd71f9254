/*
 * Runs a report in a context whose clock and machine facts are fixed, and returns only what that
 * report appended to the work file. Both constructors end in TakeFixedFacts(), which writes those
 * facts into the context and creates the private work file. ProduceText() then remembers how many
 * bytes earlier reports left there.
 */
#include "support/report_harness.h"

#include <gtest/gtest.h>

#include "platform/temp_file.h"
#include "platform/volumes.h"
#include "report/report_pipeline.h"
#include "support/temp_tree.h"

namespace quillory::testing {

int64_t FixedNow() { return UtcTime(2026, 12, 14, 10, 5); }

// owned_ is declared before context_, so it already exists when context_ is bound to its Context.
ReportHarness::ReportHarness() : owned_(std::make_unique<OwnedReportContext>()), context_(owned_->Context) {
    TakeFixedFacts();
}

// Owns nothing: the given context must outlive the harness, and its run state, date format and
// clock are overwritten with the fixed facts.
ReportHarness::ReportHarness(ReportContext& context) : context_(context) { TakeFixedFacts(); }

void ReportHarness::TakeFixedFacts() {
    RunState& run = context_.Run;
    run.BatchMode = true;
    run.ComputerName = "PC1";
    run.OsFamily = 6;
    run.OsName = "Linux";
    run.OsProduct = "Test 1";
    run.OsVersion = "6.1";
    context_.Options.General.DateFormat = DateFormat::MDY;
    context_.Control.Now = FixedNow;
    // A true result from Create() fails the test without stopping it.
    EXPECT_FALSE(workFile_.Create());
    run.ReportWorkFile = workFile_.Path();
}

ReportHarness::~ReportHarness() = default;

std::vector<std::string> ReportHarness::Produce(ReportKind kind) { return ReportLines(ProduceText(kind)); }

std::string ReportHarness::ProduceText(ReportKind kind) {
    context_.Run.ReportKind = kind;
    ReportResult result = ProduceReport(context_);
    EXPECT_EQ(result.Write.Status, WriteStatus::Written) << result.Write.Error.message();
    std::string text = ReadFile(workFile_.Path());
    // Every report of this harness appends to the same work file. If the first wrote 500 bytes and
    // the second 300, the second call returns only bytes 500 to 799.
    std::string added = text.substr(consumed_);
    consumed_ = text.size();
    return added;
}

std::vector<std::string> SharedHeader(const std::string& title, const std::string& baseDirectory) {
    // The volume lines come from the machine the tests run on, while the date and computer lines
    // are the fixed ones.
    VolumeFacts volume = QueryVolume(baseDirectory);
    return {title,
            "Monday, December 14, 2026  10:05",
            "Computer (OS).... PC1 (Linux Test 1 6.1)",
            "",
            "Volume searched.. " + (volume.Label.empty() ? std::string("(no volume label)") : volume.Label),
            "File system type. " + volume.FsType,
            "Base directory... " + baseDirectory};
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Compares up to the longer list, with an absent line shown as "<missing>". Stops at the first
// difference, numbering lines from 1.
void ExpectLines(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        std::string e = i < expected.size() ? expected[i] : "<missing>";
        std::string a = i < actual.size() ? actual[i] : "<missing>";
        if (e != a) {
            ADD_FAILURE() << "line " << i + 1 << " differs\n  expected: [" << e << "]\n  actual:   [" << a << "]";
            return;
        }
    }
}

}  // namespace quillory::testing
