// The batch driver: one report per line of a base-directory list, and failures that
// must not pass for success.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "batch/batch_driver.h"
#include "support/context_test.h"
#include "support/report_harness.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::ReadFile;
using testing::ReportLines;
using testing::TempTree;

// Each test starts with two directories holding one file each, of 1 and 2 bytes. The report is
// tab-delimited, without dates or attributes, so each report line is directory, file name and
// size.
class BatchDriver : public testing::ReportTest<> {
protected:
    void SetUp() override {
        tree.File("one/a.txt", 1).File("two/b.txt", 2);
        Run().ReportWorkFile = tree.Path("report.txt");
        Options().FileListing.ReportFormat = ReportFormat::TabDelimited;
        Options().FileListing.OutputDateModified = false;
        Options().FileListing.OutputAttributes = false;
    }
    void WriteList(const std::string& text) {
        // Binary mode keeps "\r\n" as written, so the list reader's handling of carriage returns
        // is exercised.
        std::ofstream(tree.Path("dirs.lst"), std::ios::binary) << text;
        Run().BaseDirsList = tree.Path("dirs.lst");
    }
    TempTree tree;
};

TEST_F(BatchDriver, OneReportPerListLineWithTitlesOnce) {
    // The list holds a CRLF line, an empty line and an LF line. The header line appears only once
    // across the three reports.
    WriteList(tree.Path("one") + "\r\n\n" + tree.Path("two") + "\n");
    // Text left from an earlier run must be replaced, not added to.
    std::ofstream(tree.Path("report.txt")) << "stale text from an earlier run\r\n";
    // The empty line names no readable directory: the run is complete but not whole.
    EXPECT_EQ(RunBatch(Context()), kBatchIncomplete);
    auto lines = ReportLines(ReadFile(tree.Path("report.txt")));
    std::vector<std::string> expected = {
        "Directory\tFile Name\tSize",
        tree.Path("one") + "\ta.txt\t1",
        // The empty line asks for a report of "", which cannot be read: no items.
        "",
        "***************************************************",
        "* Found no files that met your selection criteria *",
        "***************************************************",
        tree.Path("two") + "\tb.txt\t2",
    };
    testing::ExpectLines(expected, lines);
}

TEST_F(BatchDriver, MissingListLeavesTheErrorLineAndFails) {
    Run().BaseDirsList = tree.Path("missing.lst");
    EXPECT_EQ(RunBatch(Context()), kBatchFailed);
    // After the failure the report file holds only the error line, ending in CRLF.
    EXPECT_EQ(ReadFile(tree.Path("report.txt")),
              "ERROR - Unable to open the BaseDirsList file: " + tree.Path("missing.lst") + "\r\n");
}

TEST_F(BatchDriver, UnwritableReportFileFails) {
    // Neither path can be created: the first lies under folders that do not exist, and the second
    // under /proc.
    for (std::string path : {tree.Path("no/such/folder/report.txt"), std::string("/proc/quillory-report.txt")}) {
        Run().ReportWorkFile = path;
        EXPECT_EQ(RunBatch(Context()), kBatchFailed) << path;
    }
}

TEST_F(BatchDriver, FullDiskIsAFailure) {
    // Writes to /dev/full fail for lack of space although the file opens. Setting BaseDirectory
    // gives the run a listing to write.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    Run().ReportWorkFile = "/dev/full";
    Options().FileListing.BaseDirectory = tree.Path("one");
    EXPECT_EQ(RunBatch(Context()), kBatchFailed);
}

}  // namespace
}  // namespace quillory
