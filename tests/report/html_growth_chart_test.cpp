// The chart of an HTML Growth report: a point per scan of the base recorded on this
// computer with the same counting, and this report's own scan, with the figures and
// axes written as the report writes numbers and dates.
#include <gtest/gtest.h>

#include <charconv>
#include <regex>
#include <string>
#include <vector>

#include "core/clock.h"
#include "history/history_path.h"
#include "history/history_store.h"
#include "scan/history_access.h"
#include "support/report_harness.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::FixedNow;
using testing::ReportHarness;
using testing::TempTree;

// Collects capture group 1 of every match, in the order the matches appear in the text. Each
// pattern passed here has exactly one group, so the result is one string per matching element, for
// example one title per chart point.
std::vector<std::string> AllOf(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

// An SVG coordinate, which has a point in every locale.
double Coordinate(const std::string& text) {
    // Stays -1 when the text does not start with a number, because std::from_chars leaves the
    // value untouched on failure. A bad coordinate therefore fails the EXPECT_NEAR checks instead
    // of reading as 0.
    double value = -1;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Takes the chart from its opening figure tag up to, but not including, the closing tag. If either
// tag is absent the result is empty, which the tests assert against before looking inside.
std::string ChartOf(const std::string& page) {
    const size_t start = page.find("<figure class=\"chart\">");
    const size_t end = page.find("</figure>", start);
    return start == std::string::npos || end == std::string::npos ? std::string() : page.substr(start, end - start);
}

// A base of 3,500 bytes in two files and a history beside it, and a harness for its
// Html Growth reports.
struct ChartFixture {
    ChartFixture() {
        // Files of 1000 and 2500 bytes make the base's 3,500 bytes, the size that the report's own
        // scan shows in the chart's last title.
        tree.File("Base/a", 1000).File("Base/sub/b", 2500);
        base = tree.Path("Base");
        harness.Options().Growth.BaseDirectory = base;
        harness.Options().Growth.ReportFormat = ReportFormat::Html;
        // The history lives in the temporary tree, so each fixture starts with an empty one unless
        // RecordEarlierScans fills it.
        harness.Options().General.HistoryFile = tree.Path("history.sqlite");
    }

    // Scans of the base a day apart, and two the chart must leave out: another
    // computer's, and one that counted space otherwise.
    void RecordEarlierScans() {
        HistoryStore store;
        // Open and Record report success as an empty string. An ASSERT here returns from this
        // helper only, not from the test that called it.
        ASSERT_EQ(store.Open(harness.Options().General.HistoryFile), "");
        // The counting string comes from the same options the report reads, so the fixtures that
        // use it unchanged compare equal, while the one with the added suffix does not.
        const std::string counting = CountingOf(harness.Options().General);
        struct Fixture {
            int64_t Ago;
            const char* Host;
            std::string Counting;
            uint64_t Files, Size, Allocated;
        } fixtures[] = {
            {3 * 86400, "PC1", counting, 1, 1000, 4096},
            {2 * 86400, "PC1", counting, 2, 2000, 1887437},
            {86400 + 43200, "PC2", counting, 9, 999999999, 999999999},
            {86400 + 3600, "PC1", counting + ";one-fs", 9, 888888888, 888888888},
            {86400, "PC1", counting, 2, 2500, 12288},
        };
        // Ago is in seconds before FixedNow. The three PC1 scans with the plain counting lie 3, 2
        // and 1 days back, so together with the report's own scan at FixedNow the four points are
        // a day apart. The PC2 scan and the one-fs scan carry sizes near a billion bytes, which
        // would push the size axis far past 2 MB if the chart took them.
        for (const Fixture& f : fixtures) {
            RecordedScan scan;
            // The base is stored through CanonicalBase, the same form for every scan recorded
            // here.
            scan.Summary.Base = CanonicalBase(base);
            scan.Summary.Host = f.Host;
            scan.Summary.Counting = f.Counting;
            scan.Summary.Time = FixedNow() - f.Ago;
            scan.Summary.Files = f.Files;
            scan.Summary.Size = f.Size;
            scan.Summary.Allocated = f.Allocated;
            ASSERT_EQ(store.Record(scan), "");
        }
    }

    ReportHarness harness;
    TempTree tree;
    std::string base;
};

TEST(HtmlGrowthChart, APointPerComparableScanInTheReportsConventions) {
    struct Case {
        const char* Thousands;
        const char* Decimal;
        DateFormat Dates;
        std::vector<std::string> Titles;  // the recorded scans'
        std::vector<std::string> SizeTicks;
        std::vector<std::string> TimeTicks;
        // Only a prefix of the current scan's title is compared, since more text follows its size
        // line.
        std::string Current;
    } cases[] = {
        {",", ".", DateFormat::MDY,
         {"12/11/2026 10:05\nSize: 1,000 bytes\nAllocated: 4,096 bytes\nFiles: 1",
          "12/12/2026 10:05\nSize: 2,000 bytes\nAllocated: 1,887,437 bytes\nFiles: 2",
          "12/13/2026 10:05\nSize: 2,500 bytes\nAllocated: 12,288 bytes\nFiles: 2"},
         {"0 MB", "0.5 MB", "1 MB", "1.5 MB", "2 MB"},
         {"12/11/2026", "12/12/2026", "12/13/2026", "12/14/2026"},
         "12/14/2026 10:05 (this report's scan)\nSize: 3,500 bytes\n"},
        {".", ",", DateFormat::DMY,
         {"11/12/2026 10:05\nSize: 1.000 bytes\nAllocated: 4.096 bytes\nFiles: 1",
          "12/12/2026 10:05\nSize: 2.000 bytes\nAllocated: 1.887.437 bytes\nFiles: 2",
          "13/12/2026 10:05\nSize: 2.500 bytes\nAllocated: 12.288 bytes\nFiles: 2"},
         {"0 MB", "0,5 MB", "1 MB", "1,5 MB", "2 MB"},
         {"11/12/2026", "12/12/2026", "13/12/2026", "14/12/2026"},
         "14/12/2026 10:05 (this report's scan)\nSize: 3.500 bytes\n"},
    };
    for (const Case& c : cases) {
        // The thousands separator tells the two cases apart in failure messages.
        SCOPED_TRACE(c.Thousands);
        // A fresh fixture per case gives each case its own temporary history, so the scans are
        // recorded once per case.
        ChartFixture fixture;
        fixture.RecordEarlierScans();
        ReportHarness& harness = fixture.harness;
        harness.Run().ThousandsSeparator = c.Thousands;
        harness.Run().DecimalSeparator = c.Decimal;
        harness.Options().General.DateFormat = c.Dates;
        harness.Options().General.RecordHistory = false;
        const std::string chart = ChartOf(harness.ProduceText(ReportKind::Growth));
        ASSERT_FALSE(chart.empty());
        const std::vector<std::string> titles = AllOf(chart, "<title>([^<]*)</title>");
        // Four points: the three recorded PC1 scans with the plain counting, plus the report's own
        // scan. The PC2 scan and the one-fs scan are the two left out.
        ASSERT_EQ(titles.size(), 4u) << chart;
        EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + 3), c.Titles);
        EXPECT_EQ(titles[3].substr(0, c.Current.size()), c.Current);
        EXPECT_EQ(AllOf(chart, "<text class=\"size-tick\"[^>]*>([^<]*)</text>"), c.SizeTicks);
        EXPECT_EQ(AllOf(chart, "<text class=\"time-tick\"[^>]*>([^<]*)</text>"), c.TimeTicks);

        // Each point stands at its size on an axis from 0 to 2 MB, left to right in time.
        const std::vector<std::string> ys = AllOf(chart, "<circle class=\"size\" cx=\"[0-9.]+\" cy=\"([0-9.]+)\"");
        // The y axis runs from 260 at 0 bytes up 244 units to 16 at 2 MiB (2 × 1,048,576 bytes).
        // For 2,500 bytes, 2500 / 2097152 × 244 ≈ 0.29, so cy ≈ 259.71. The x axis spans 96 to
        // 936, and four points a day apart fall 840 / 3 = 280 apart.
        const std::vector<std::string> xs = AllOf(chart, "<circle class=\"size\" cx=\"([0-9.]+)\"");
        const double sizes[] = {1000, 2000, 2500, 3500};
        ASSERT_EQ(ys.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(Coordinate(ys[i]), 260 - sizes[i] / (2 * 1048576.0) * 244, 0.06) << i;
            if (i > 0) {
                EXPECT_NEAR(Coordinate(xs[i]) - Coordinate(xs[i - 1]), (936.0 - 96) / 3, 0.11) << i;
            }
        }
        const std::vector<std::string> allocated = AllOf(chart, "<circle class=\"allocated\" cx=\"[0-9.]+\" cy=\"([0-9.]+)\"");
        ASSERT_EQ(allocated.size(), 4u);
        // The second scan's allocated 1,887,437 bytes is 0.9 of 2 MiB, so its point sits at 260 −
        // 0.9 × 244 = 40.4, close to the top of the axis.
        EXPECT_NEAR(Coordinate(allocated[1]), 260 - 1887437 / (2 * 1048576.0) * 244, 0.06);
    }
}

// Without RecordEarlierScans the history file is empty, so the report's own scan is the only
// point.
TEST(HtmlGrowthChart, TheFirstScanIsOnePointAndAHostileBaseIsText) {
    ChartFixture fixture;
    TempTree hostile;
    // The base name carries the HTML specials <, >, " and &, a 0xff byte that is not valid UTF-8,
    // and a newline.
    const std::string name = std::string("<b>\"x&y\xff") + "\n";
    hostile.File(name + "/f", 10);
    fixture.harness.Options().Growth.BaseDirectory = hostile.Path(name);
    const std::string chart = ChartOf(fixture.harness.ProduceText(ReportKind::Growth));
    EXPECT_EQ(AllOf(chart, "<title>([^<]*)</title>").size(), 1u) << chart;
    // The name must appear with the HTML specials written as entities and with the 0xff byte and
    // the newline written as backslash escapes, followed by the words at each scan and a closing
    // quote.
    EXPECT_NE(chart.find("&lt;b&gt;&quot;x&amp;y\\xff\\n at each scan\""), std::string::npos) << chart;
    // No raw tag from the name may reach the chart.
    EXPECT_EQ(chart.find("<b>"), std::string::npos);
    // One scan: its hour is widened to either side, so the axis shows times too.
    EXPECT_EQ(AllOf(chart, "<text class=\"time-tick\"[^>]*>([^<]*)</text>").front(), "12/14/2026 09:35");
}

}  // namespace
}  // namespace quillory
