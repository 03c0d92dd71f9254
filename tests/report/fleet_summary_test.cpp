// Whole Fleet summaries from a history of three hosts, compared line by line.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "history/history_store.h"
#include "report/report_pipeline.h"
#include "support/context_test.h"
#include "support/fleet_fixture.h"
#include "support/report_harness.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::Concat;
using testing::ExpectLines;
using testing::FleetTable;
using testing::TempTree;

// Each test gets a fresh history file in its own TempTree, filled by RecordFleet, and options that
// summarize every host and every base from that history.
class FleetSummary : public testing::ReportTest<> {
protected:
    // The store is opened before RecordFleet writes to it, and HistoryFile points at the file
    // afterwards. Each step reports success as an empty string, so ASSERT_EQ against "" stops the
    // test at the first failure.
    void SetUp() override {
        history = tree.Path("history.sqlite");
        HistoryStore store;
        ASSERT_EQ(store.Open(history), "");
        ASSERT_EQ(testing::RecordFleet(store), "");
        Options().General.HistoryFile = history;
        // An empty base directory together with Hosts "*" is what the regular test expects to see
        // as "Every base" and "Every host" in the header.
        Options().Growth.BaseDirectory = "";
        Options().Growth.Hosts = "*";
    }

    // Returns the header block as the report prints it, with the hosts and base lines filled in
    // and the history path taken from the fixture. The last element is a blank line, so a test
    // that adds a header line inserts it at end() - 1 to keep it above that blank.
    std::vector<std::string> Header(const std::string& hosts, const std::string& base) const {
        return {"Quillory Growth Report",
                "Monday, December 14, 2026  10:05",
                "Computer (OS).... PC1 (Linux Test 1 6.1)",
                "",
                "Fleet summary.... " + hosts,
                "Base directory... " + base,
                "History.......... History file " + history,
                "Directory walk... None: read from the history of scans",
                "Compared with.... The scan before the latest one of each host and base",
                "Top directories.. Up to 3 per base that grew most (whole subtree)",
                ""};
    }

    TempTree tree;
    std::string history;
};

TEST_F(FleetSummary, RegularListsEveryHostAndBaseWithTheirGrowth) {
    ExpectLines(Concat(Header("Every host", "Every base"), FleetTable()), harness.Produce(ReportKind::Growth));
}

TEST_F(FleetSummary, TabDelimitedNamesTheHostAndItemOfEachLine) {
    Options().Growth.ReportFormat = ReportFormat::TabDelimited;
    // With TabHeaderPending set, the column title line is the first expected line, and no header
    // block comes before it.
    Run().TabHeaderPending = true;
    // Base rows carry both scan times, and directory rows leave them empty. For web1, 87,000 now
    // and +22,000 means 65,000 before, and 22,000 / 65,000 gives +33.85%. A directory with no
    // earlier size shows (new). A base with no earlier scan leaves the previous scan and the
    // change empty.
    ExpectLines(
        {
            "Host\tItem\tLast Scan\tPrevious Scan\tSize\tChange\tChange %\tPath",
            "db\\t1\\n\xff\tBase\t12/13/2026 10:05\t12/12/2026 10:05\t3,000\t+2,000\t+200.00%\t/x\\x01y/\xfe",
            "db\\t1\\n\xff\tDirectory\t\t\t2,500\t+2,000\t+400.00%\t/x\\x01y/\xfe/q\\tr",
            "web1\tBase\t12/13/2026 10:05\t12/12/2026 10:05\t87,000\t+22,000\t+33.85%\t/srv/share",
            "web1\tDirectory\t\t\t34,000\t+20,000\t+142.86%\t/srv/share/logs",
            "web1\tDirectory\t\t\t30,000\t+20,000\t+200.00%\t/srv/share/logs/app",
            "web1\tDirectory\t\t\t7,000\t+7,000\t(new)\t/srv/share/tmp",
            "web2\tBase\t12/13/2026 10:05\t12/12/2026 10:05\t900,100\t-100,000\t-10.00%\t/data",
            "web2\tBase\t12/13/2026 10:05\t\t9,000\t\t(no earlier)\t/srv/share",
        },
        harness.Produce(ReportKind::Growth));
}

// Hosts named one by one, a base given in another spelling of its path, a host that
// never recorded a scan, and the least change a directory must have to be listed.
TEST_F(FleetSummary, NamedHostsAndOneBase) {
    // The spaces are trimmed, the second web2 is dropped, and the order given is kept, as the
    // header "web2, ghost, web1" shows. ghost has no scan, so it gets one "(no scan recorded)" row
    // and is counted under HOSTS WITHOUT A SCAN.
    Options().Growth.Hosts = " web2 ,ghost,web1,web2";
    // This spelling still selects web1's and web2's /srv/share and leaves out web2's /data. The
    // header echoes the string exactly as it was given.
    Options().Growth.BaseDirectory = "/srv//share/";
    // The text goes to the header, while the byte count does the filtering. /srv/share/tmp, which
    // grew by +7,000, is left out, and the base rows stay listed whatever their change.
    Options().Growth.MinChange = "10 KB";
    Options().Growth.MinChangeBytes = 10000;
    std::vector<std::string> header = Header("Hosts web2, ghost, web1", "/srv//share/");
    // Inserted before the header's closing blank line.
    header.insert(header.end() - 1, "Directories...... Changed by at least 10 KB");
    // TOTAL SIZE NOW is 87,000 + 9,000 = 96,000. TOTAL CHANGE counts only web1's +22,000, because
    // web2's base has no earlier scan.
    ExpectLines(Concat(header,
                       {
                           "HOST   LAST SCAN         PREVIOUS SCAN     SIZE NOW   CHANGE      CHANGE %  PATH",
                           "-----  ----------------  ----------------  --------  -------  ------------  --------------------",
                           "ghost                                                                       (no scan recorded)",
                           "web1   12/13/2026 10:05  12/12/2026 10:05    87,000  +22,000       +33.85%  /srv/share",
                           "                                             34,000  +20,000      +142.86%    /srv/share/logs",
                           "                                             30,000  +20,000      +200.00%    /srv/share/logs/app",
                           "web2   12/13/2026 10:05                       9,000           (no earlier)  /srv/share",
                           "-----  ----------------  ----------------  --------  -------  ------------  --------------------",
                           "",
                           "                         2 HOSTS",
                           "                         1 HOSTS WITHOUT A SCAN",
                           "                         2 BASES",
                           "                    96,000 TOTAL SIZE NOW",
                           "                   +22,000 TOTAL CHANGE",
                       }),
                harness.Produce(ReportKind::Growth));
}

// Past the limit, the run names each base that grew by more, largest growth first.
TEST_F(FleetSummary, FailAboveNamesEveryBaseThatGrewPastIt) {
    // At 1000, web1 (+22,000) and db (+2,000) grew past the limit; web2's /data shrank. The run
    // names them as host:path, largest growth first.
    Options().Growth.FailAbove = 1000;
    // ProduceReport is called directly here rather than through the harness, so the report kind
    // has to be set by hand.
    Run().ReportKind = ReportKind::Growth;
    ReportResult result = ProduceReport(Context());
    EXPECT_TRUE(result.GrewTooMuch);
    EXPECT_EQ(result.Grown, (std::vector<std::string>{"web1:/srv/share", "db\t1\n\xff:/x\x01y/\xfe"}));
    EXPECT_TRUE(result.HistoryProblem.empty());
    // web1's growth of exactly 22,000 does not fail, so a base must grow by strictly more than the
    // limit.
    Options().Growth.FailAbove = 22000;
    EXPECT_FALSE(ProduceReport(Context()).GrewTooMuch);
}

TEST_F(FleetSummary, AHistoryThatCannotBeReadIsSaidAndNeeded) {
    // A path under a directory that does not exist, so the history cannot be opened.
    Options().General.HistoryFile = tree.Path("missing/history.sqlite");
    Run().ReportKind = ReportKind::Growth;
    ReportResult result = ProduceReport(Context());
    EXPECT_TRUE(result.HistoryNeeded);
    EXPECT_NE(result.HistoryProblem.find("missing/history.sqlite"), std::string::npos) << result.HistoryProblem;
    // The report is read back from the work file. ASSERT_GE guards the index: the third line from
    // the end is the History header line with the reason, and the last line is the closing
    // message.
    const std::vector<std::string> lines = testing::ReportLines(testing::ReadFile(harness.WorkFile()));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3].rfind("History.......... Could not be used: ", 0), 0u) << lines[lines.size() - 3];
    EXPECT_EQ(lines.back(), "The history of scans could not be used: nothing was summarized.");
}

}  // namespace
}  // namespace quillory
