// Which entries each kind's scanner keeps, over small trees with exact sizes and times.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <sys/stat.h>

#include "core/report_context.h"
#include "scan/deletion_candidates_scan.h"
#include "scan/file_listing_scan.h"
#include "scan/large_files_scan.h"
#include "scan/time_range_scan.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::TempTree;
using testing::UtcTime;

// Gathers each result as "kind:name" in a set, so the order of the scan's items does not matter
// and a repeated item would count once; the expected sets use F for files and D for directories.
std::set<std::string> Names(const FileScan& scan) {
    std::set<std::string> names;
    for (int64_t i = 0; i < scan.GetItemCount(); ++i)
        names.insert(std::string(scan.GetItemKind(i)) + ":" + std::string(scan.GetItemName(i)));
    return names;
}

TEST(FileListingScanFilters, TypeHiddenSystemAndDirectories) {
    TempTree tree;
    // notes.TXT is expected under *.txt and notes.txt.bak is not, so matching ignores case and
    // uses only the last extension; README has no extension and appears only when every file is
    // allowed.
    tree.File("notes.TXT", 1).File("notes.txt.bak", 1).File("README", 1).File("a.log", 1);
    tree.File(".hidden.txt", 1).File(".dir/inner.txt", 1).File("sub/deep.txt", 1);
    // The FIFO named pipe.txt appears only in the case with both hidden and system on, never in
    // the plain *.txt cases.
    mkfifo(tree.Path("pipe.txt").c_str(), 0644);
    OwnedReportContext own;
    struct Case {
        const char* fileType;
        bool hidden, system, directories, subdirectories;
        std::set<std::string> expected;
    } cases[] = {
        {"Text files (*.txt)", false, false, false, false, {"F:notes.TXT"}},
        {"Text and logs (*.txt; *.log)", false, false, false, false, {"F:notes.TXT", "F:a.log"}},
        {"All files (*.*)", false, false, false, false, {"F:notes.TXT", "F:notes.txt.bak", "F:README", "F:a.log"}},
        {"no parenthesis", false, false, false, false, {"F:notes.TXT", "F:notes.txt.bak", "F:README", "F:a.log"}},
        {"Text files (*.txt)", true, true, false, false, {"F:notes.TXT", "F:.hidden.txt", "F:pipe.txt"}},
        {"Text files (*.txt)", false, false, true, false, {"F:notes.TXT", "D:.dir", "D:sub"}},
        {"Text files (*.txt)", false, false, false, true, {"F:notes.TXT", "F:inner.txt", "F:deep.txt"}},
    };
    // Every case reuses one context, so each option the listing reads is set again on each pass
    // rather than left from the case before.
    for (const Case& c : cases) {
        auto& o = own.Options.FileListing;
        o.BaseDirectory = tree.Root();
        o.FileType = c.fileType;
        o.ShowHidden = c.hidden;
        o.ShowSystem = c.system;
        o.ShowDirectories = c.directories;
        o.IncludeSubdirectories = c.subdirectories;
        FileListingScan scan(own.Context);
        scan.Scan();
        EXPECT_EQ(Names(scan), c.expected) << c.fileType << " hidden=" << c.hidden << " dirs=" << c.directories;
    }
}

// "*.*" and "*" both give no patterns, which the listing takes as every file; "*.tar.gz" splits at
// its dot into two patterns, and text with a stray ")" before the list gives none.
TEST(FileListingScanFilters, PatternsOfFileTypeTexts) {
    using V = std::vector<std::string>;
    EXPECT_EQ(FileListingScan::PatternsOf("All files (*.*)"), V{});
    EXPECT_EQ(FileListingScan::PatternsOf("Text (*.txt; *.log)"), (V{"txt", "log"}));
    EXPECT_EQ(FileListingScan::PatternsOf("Archives (*.tar.gz)"), (V{"tar", "gz"}));
    EXPECT_EQ(FileListingScan::PatternsOf("All (*)"), V{});
    EXPECT_EQ(FileListingScan::PatternsOf("Odd ) (*.txt)"), V{});
    EXPECT_EQ(FileListingScan::PatternsOf("txt)"), V{"txt"});
}

TEST(LargeFilesScanFilters, ThresholdIsInclusiveAndSizesAreSixtyFourBit) {
    TempTree tree;
    tree.File("below", 999).File("equal", 1000).File("above", 1001).File("empty", 0);
    // 5ull << 30 is 5 GiB, past any 32-bit size, yet it must still be listed; .hidden is over
    // every threshold but never expected, so hidden files stay out under the default options.
    tree.File("huge", 5ull << 30).File(".hidden", 5000);
    OwnedReportContext own;
    struct Case {
        uint32_t threshold;
        std::set<std::string> expected;
    } cases[] = {
        {1000, {"F:equal", "F:above", "F:huge"}},
        {0, {"F:below", "F:equal", "F:above", "F:empty", "F:huge"}},
        {999999999, {"F:huge"}},
    };
    // 1000 keeps "equal", so the threshold is inclusive; 0 keeps the empty file; 999999999 keeps
    // only the 5 GiB file.
    for (const Case& c : cases) {
        own.Options.LargeFiles.BaseDirectory = tree.Root();
        own.Options.LargeFiles.FileSizeBytes = c.threshold;
        LargeFilesScan scan(own.Context);
        scan.Scan();
        EXPECT_EQ(Names(scan), c.expected) << c.threshold;
    }
}

TEST(DeletionCandidatesScanFilters, EachRuleAndTheFilesOfToday) {
    OwnedReportContext own;
    // Now is pinned to 10:05 on the 14th, so 00:01 is earlier today and 23:59 on the 13th is
    // yesterday, which keeps the case results fixed.
    own.Control.Now = [] { return UtcTime(2026, 12, 14, 10, 5); };
    const int64_t now = own.Control.Now();
    const int64_t earlierToday = UtcTime(2026, 12, 14, 0, 1);
    const int64_t yesterday = UtcTime(2026, 12, 13, 23, 59);
    TempTree tree;
    // today.tmp and ~new.doc are never expected, so the tmp and tilde rules skip files dated
    // today; ~new.bak, also from today, is still kept by the bak rule, as are the gid, fts and zip
    // files dated now.
    tree.File("REPORT.TMP", 1, yesterday).File("today.tmp", 1, earlierToday);
    tree.File("~old.doc", 1, yesterday).File("~new.doc", 1, earlierToday).File("~new.bak", 1, earlierToday);
    // archive.zip.old is never expected, so the zip rule checks only the last extension.
    tree.File("x.gid", 1, now).File("x.fts", 1, now).File("x.zip", 1, now).File("archive.zip.old", 1, yesterday);
    tree.File("plain", 1, yesterday).File("~both.tmp", 1, yesterday);
    struct Case {
        bool tmp, tilde, gid, fts, bak, zip;
        std::set<std::string> expected;
    } cases[] = {
        {true, true, true, true, true, true,
         {"F:REPORT.TMP", "F:~old.doc", "F:~new.bak", "F:x.gid", "F:x.fts", "F:x.zip", "F:~both.tmp"}},
        {true, false, false, false, false, false, {"F:REPORT.TMP", "F:~both.tmp"}},
        {false, true, false, false, false, false, {"F:~old.doc", "F:~both.tmp"}},
        {false, false, false, false, true, false, {"F:~new.bak"}},
        {false, false, false, false, false, false, {}},
    };
    // With every rule off, the scan lists nothing, not even files a rule would match.
    for (const Case& c : cases) {
        auto& o = own.Options.DeletionCandidates;
        o.BaseDirectory = tree.Root();
        o.Tmp = c.tmp, o.Tilde = c.tilde, o.Gid = c.gid, o.Fts = c.fts, o.Bak = c.bak, o.Zip = c.zip;
        DeletionCandidatesScan scan(own.Context);
        scan.Scan();
        EXPECT_EQ(Names(scan), c.expected) << c.tmp << c.tilde << c.gid << c.fts << c.bak << c.zip;
    }
    own.Options.DeletionCandidates.BaseDirectory = tree.Root();
    DeletionCandidatesScan scan(own.Context);
    scan.Scan();
    for (int64_t i = 0; i < scan.GetItemCount(); ++i) {
        if (scan.GetItemName(i) == "REPORT.TMP") {
            EXPECT_EQ(scan.GetItemExtension(i), "TMP");
        }
    }
}

TEST(TimeRangeScanFilters, BoundsAreInclusiveAndDirectoriesAreTestedOnTheirOwnTime) {
    const int64_t from = UtcTime(2026, 12, 13, 9, 0), to = UtcTime(2026, 12, 14, 9, 0);
    TempTree tree;
    tree.File("at-from", 1, from).File("at-to", 1, to).File("before", 1, from - 1).File("after", 1, to + 1);
    // The directory times are set after the files inside are made, because making a file changes
    // its directory's modified time.
    tree.File("old-dir/inside", 1, from + 60).Times("old-dir", from - 86400, from - 86400);
    tree.File("new-dir/outside", 1, to + 60).Times("new-dir", from + 1, from + 1);
    tree.File(".hidden-file", 1, from + 1).Dir(".hidden-dir").Times(".hidden-dir", from + 1, from + 1);
    // -86400 * 400 is 400 days before 1970 and the 2040 time is past what 32 bits of seconds hold;
    // each must still fall in its own range.
    tree.File("pre-1970", 1, -86400 * 400).File("post-2038", 1, UtcTime(2040, 1, 1, 0, 0));
    OwnedReportContext own;
    struct Case {
        int64_t from, to;
        int dateType;
        bool directories;
        std::set<std::string> expected;
    } cases[] = {
        {from, to, 0, false, {"F:at-from", "F:at-to", "F:inside"}},
        {from, to, 0, true, {"F:at-from", "F:at-to", "F:inside", "D:new-dir", "D:.hidden-dir"}},
        {to, from, 0, true, {}},
        {from, to, 7, true, {}},
        {-86400 * 401, -86400 * 399, 0, false, {"F:pre-1970"}},
        {UtcTime(2039, 1, 1, 0, 0), UtcTime(2041, 1, 1, 0, 0), 0, false, {"F:post-2038"}},
    };
    for (const Case& c : cases) {
        auto& o = own.Options.TimeRange;
        o.BaseDirectory = tree.Root();
        // Subdirectories are on so that "inside" is reached even though old-dir's own time lies
        // before the range: a directory's time decides only whether it is listed itself.
        o.IncludeSubdirectories = true;
        o.DateFrom = c.from;
        o.DateTo = c.to;
        // A reversed range and the value 7 are both expected to list nothing.
        o.DateType = static_cast<DateType>(c.dateType);
        o.ShowDirectories = c.directories;
        TimeRangeScan scan(own.Context);
        scan.Scan();
        EXPECT_EQ(Names(scan), c.expected) << c.from << ".." << c.to << " type " << c.dateType;
    }
}

}  // namespace
}  // namespace quillory
