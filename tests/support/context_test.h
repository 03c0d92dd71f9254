// Fixtures for tests that give each test a report context of its own: Options(),
// Run(), Statistics(), Control() and CurrentStyle() in a test's body are that
// context's, never the process's, so that no test sees what another left behind
// and the process's state stays at its initial values.
#pragma once

#include <gtest/gtest.h>

#include "core/report_context.h"
#include "report/text_format.h"
#include "support/report_harness.h"

namespace quillory::testing {

// Base: ::testing::Test, or ::testing::TestWithParam<T> for a parameterised suite.
template <class Base = ::testing::Test>
class ContextTest : public Base {
protected:
    ReportContext& Context() { return own_.Context; }
    ReportOptions& Options() { return own_.Options; }
    RunState& Run() { return own_.Run; }
    ScanStatistics& Statistics() { return own_.Statistics; }
    ReportControl& Control() { return own_.Control; }
    // Cells in the conventions the context holds now.
    TextStyle CurrentStyle() { return TextStyleOf(own_.Options, own_.Run); }

    // Options, run state and statistics back at their initial values, for a table of
    // cases that each start afresh (references to them stay valid).
    void ResetContext() {
        own_.Options = ReportOptions{};
        own_.Run = RunState{};
        own_.Statistics = ScanStatistics{};
    }

private:
    OwnedReportContext own_;
};

// The same with a harness over that context: reports with the clock and the system
// facts fixed (which ResetContext() would drop).
template <class Base = ::testing::Test>
class ReportTest : public ContextTest<Base> {
protected:
    ReportHarness harness{this->Context()};
};

}  // namespace quillory::testing
