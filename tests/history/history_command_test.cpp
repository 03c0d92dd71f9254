/*
 * Tests the history sub-command in two steps. ParseHistoryArguments turns the arguments into a
 * HistoryCommandArguments that holds either the values or an error message. RunHistoryCommand then
 * lists scans, lists the last scan of each host and base, or prunes old scans, writing to the
 * streams it is given and returning an exit code. The stored cases run once on a file and once on
 * a database, each holding three recorded scans under a fixed clock.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <sstream>

#include "history/history_command.h"
#include "history/history_fixture.h"
#include "history/history_store.h"
#include "core/clock.h"
#include "support/temp_tree.h"
#include "support/time_zone_guard.h"

namespace quillory {
namespace {

using testing::FreshHistory;
using testing::MadeScan;
using testing::StoreKind;
using testing::TempTree;
using testing::UtcTime;

// An empty error means parsing succeeded, and a days value of -1 stands for no --prune. --prune
// takes an integer from 0 to 1000000. --file and --database exclude each other, as do --hosts and
// --prune, and a password in --database is refused in both the keyword and URI forms.
TEST(HistoryCommand, ParsesItsArguments) {
    struct Case {
        std::vector<std::string> args;
        std::string file, base;
        int64_t days;  // -1: none
        std::string error;
    } cases[] = {
        {{}, "", "", -1, ""},
        {{"--file", "/var/h.sqlite", "--base", "/srv", "--prune", "30"}, "/var/h.sqlite", "/srv", 30, ""},
        {{"--file=/var/h.sqlite", "--prune=0"}, "/var/h.sqlite", "", 0, ""},
        {{"--prune", "-3"}, "", "", -1, "--prune needs a number of days from 0 to 1000000: -3"},
        {{"--prune", "1e3"}, "", "", -1, "--prune needs a number of days from 0 to 1000000: 1e3"},
        {{"--prune", "99999999999999999999"}, "", "", -1,
         "--prune needs a number of days from 0 to 1000000: 99999999999999999999"},
        {{"--base"}, "", "", -1, "--base needs a value"},
        {{"--file", ""}, "", "", -1, "--file needs a path, but it is empty"},
        {{"--list"}, "", "", -1, "unknown argument of --history: --list"},
        {{"/srv"}, "", "", -1, "unknown argument of --history: /srv"},
        {{"--hosts", "--prune", "3"}, "", "", -1, "--hosts lists scans and --prune removes them: give one"},
        {{"--file", "/h", "--database", "dbname=q"}, "", "", -1, "--file and --database name two histories: give one"},
        {{"--database", "dbname=q password=x"}, "", "", -1,
         "--database holds a password, which every user of this host can see; put it in ~/.pgpass"},
        {{"--database", "postgresql://u:x@db/q"}, "", "", -1,
         "--database holds a password, which every user of this host can see; put it in ~/.pgpass"},
        {{"--hosts=1"}, "", "", -1, "unknown argument of --history: --hosts=1"},
    };
    for (const Case& test : cases) {
        HistoryCommandArguments parsed = ParseHistoryArguments(test.args);
        SCOPED_TRACE(test.error);
        EXPECT_EQ(parsed.Error, test.error);
        if (!test.error.empty()) continue;
        EXPECT_EQ(parsed.File, test.file);
        EXPECT_EQ(parsed.Base.value_or(""), test.base);
        EXPECT_EQ(parsed.PruneDays.value_or(-1), test.days);
    }
}

struct Outcome {
    int code;
    std::string out, err;
};

Outcome RunCommand(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    // Both streams are captured in memory, so each test compares exact output and exit code.
    int code = RunHistoryCommand(ParseHistoryArguments(args), out, err);
    return {code, out.str(), err.str()};
}

// The sub-command on a history of three scans, in a file and in a database.
class HistoryCommandOnStores : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        history_ = std::make_unique<FreshHistory>(GetParam());
        const bool file = GetParam() == StoreKind::Sqlite;
        store_ = {file ? "--file" : "--database", history_->Location()};
        // The PostgreSQL store's Name starts with "History database ". Stripping that leaves the
        // database and server as the command's messages spell them.
        path_ = file ? history_->Location() : history_->Name().substr(std::string("History database ").size());
        HistoryStore store;
        ASSERT_EQ(history_->Open(store), "");
        RecordedScan first = MadeScan("/srv/data", UtcTime(2026, 11, 1, 2, 0, 5), 3);
        // This base holds an escape byte, which listings must show as "?" rather than write out.
        RecordedScan second = MadeScan("/home/\x1b[31mx", UtcTime(2026, 12, 14, 2, 30, 0), 12);
        second.Summary.Host = "build-host.example";
        RecordedScan third = MadeScan("/srv/data", UtcTime(2026, 12, 15, 2, 0, 0), 5);
        for (const RecordedScan* scan : {&first, &second, &third}) ASSERT_EQ(store.Record(*scan), "");
        // The clock is fixed ten hours after the third scan, and prune ages are measured from it.
        SetClockForTesting([] { return UtcTime(2026, 12, 15, 12, 0, 0); });
    }
    // The arguments naming the store, then these.
    std::vector<std::string> Args(std::vector<std::string> more) const {
        more.insert(more.begin(), store_.begin(), store_.end());
        return more;
    }
    std::unique_ptr<FreshHistory> history_;
    std::vector<std::string> store_;
    std::string path_;  // as messages name it
};

INSTANTIATE_TEST_SUITE_P(Sqlite, HistoryCommandOnStores, ::testing::Values(StoreKind::Sqlite), testing::StoreKindName);
INSTANTIATE_TEST_SUITE_P(Postgres, HistoryCommandOnStores, ::testing::Values(StoreKind::Postgres),
                         testing::StoreKindName);

TEST_P(HistoryCommandOnStores, ListsTheScansInLocalTime) {
    // The HOST column widens to the longest host name. MadeScan with a count of 3 gives 0+1+2 = 3
    // files, 3000 bytes and 3*4096 = 12288 allocated.
    EXPECT_EQ(RunCommand(Args({})).out,
              "ID  TIME                 HOST                FILES   SIZE  ALLOCATED  BASE\n"
              " 1  2026-11-01 02:00:05  host-a                  3   3000      12288  /srv/data\n"
              " 2  2026-12-14 02:30:00  build-host.example     66  66000     270336  /home/?[31mx\n"
              " 3  2026-12-15 02:00:00  host-a                 10  10000      40960  /srv/data\n");
    // The same in a comma-decimal locale, and in the local time of Berlin.
    Outcome outcome;
    {
        // Berlin's winter offset moves every time an hour later, and a comma-decimal locale must
        // not change the integer columns.
        testing::TimeZoneGuard berlin("Europe/Berlin");
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        std::locale saved = std::locale::global(std::locale("de_DE.UTF-8"));
        outcome = RunCommand(Args({"--base", "/srv/data"}));
        // The global locale and the C locale are restored before any assertion can stop the test,
        // so later tests see the C locale.
        std::locale::global(saved);
        std::setlocale(LC_ALL, "C");
    }
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.out,
              "ID  TIME                 HOST    FILES   SIZE  ALLOCATED  BASE\n"
              " 1  2026-11-01 03:00:05  host-a      3   3000      12288  /srv/data\n"
              " 3  2026-12-15 03:00:00  host-a     10  10000      40960  /srv/data\n");
}

TEST_P(HistoryCommandOnStores, ListsTheLastScanOfEveryHostAndBase) {
    RecordedScan elsewhere = MadeScan("/srv/data", UtcTime(2026, 12, 15, 3, 0, 0), 2);
    elsewhere.Summary.Host = "build-host.example";
    HistoryStore store;
    ASSERT_EQ(history_->Open(store), "");
    ASSERT_EQ(store.Record(elsewhere), "");
    // Change is the size minus that of the same host's earlier scan of the same base. host-a's
    // /srv/data goes from 3000 to 10000, giving +7000. build-host.example's /srv/data scan has no
    // earlier scan of its own, so it shows "-".
    Outcome outcome = RunCommand(Args({"--hosts"}));
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.err, "");
    // The change is the size's since the host's scan of that base before it.
    EXPECT_EQ(outcome.out,
              "HOST                LAST SCAN            FILES   SIZE  CHANGE  BASE\n"
              "build-host.example  2026-12-14 02:30:00     66  66000       -  /home/?[31mx\n"
              "build-host.example  2026-12-15 03:00:00      1   1000       -  /srv/data\n"
              "host-a              2026-12-15 02:00:00     10  10000   +7000  /srv/data\n");
    // The base filter matches the stored bytes, escape included.
    EXPECT_EQ(RunCommand(Args({"--hosts", "--base", "/home/\x1b[31mx"})).out,
              "HOST                LAST SCAN            FILES   SIZE  CHANGE  BASE\n"
              "build-host.example  2026-12-14 02:30:00     66  66000       -  /home/?[31mx\n");
}

TEST_P(HistoryCommandOnStores, PrunesScansOlderThanDays) {
    // Only the first scan is more than 30 days older than the clock. The second run removes
    // nothing, and the message switches to "day" and "scans" for counts of 1 and 0. --prune 0 then
    // removes the remaining two.
    Outcome outcome = RunCommand(Args({"--prune", "30"}));
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.out, "Removed 1 scan older than 30 days from " + path_ + ".\n");
    outcome = RunCommand(Args({"--base", "/srv/data", "--prune", "1"}));
    EXPECT_EQ(outcome.out, "Removed 0 scans older than 1 day from " + path_ + ".\n");
    outcome = RunCommand(Args({"--prune", "0"}));
    EXPECT_EQ(outcome.out, "Removed 2 scans older than 0 days from " + path_ + ".\n");
    EXPECT_EQ(RunCommand(Args({})).out, "No scans recorded in " + path_ + ".\n");
}

TEST(HistoryCommand, AWrongArgumentOrAnUnusableFileExitsTwo) {
    TempTree tree;
    tree.Symlink("link.sqlite", "/etc/passwd");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--prune", "x"}, "quillory: --prune needs a number of days from 0 to 1000000: x\n"},
        {{"--file", tree.Path("none.sqlite")}, "quillory: History file " + tree.Path("none.sqlite") + " does not exist.\n"},
        {{"--file", tree.Path("link.sqlite")},
         "quillory: History file " + tree.Path("link.sqlite") + " is a symbolic link, not a regular file; it is not used.\n"},
    };
    for (const Case& test : cases) {
        Outcome outcome = RunCommand(test.args);
        // Every failure exits with 2, writes nothing to stdout, and prints a single line prefixed
        // "quillory: " on stderr.
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, test.err);
    }
}

}  // namespace
}  // namespace quillory
