/*
 * Records a fixed scan history of three hosts and gives the Fleet summary table expected from it.
 * Scan() builds each recorded scan from its per-directory rows and derives the summary totals from
 * them. RecordFleet() stores the eight scans in order, and FleetTable() lists the lines the
 * summary must print for exactly that history, so the two change together.
 */
#include "support/fleet_fixture.h"

#include "support/report_harness.h"

namespace quillory::testing {

namespace {

// The summary's file count, size and allocated space are sums over the rows. For example, web1's
// earlier scan gives sizes 1,000 + 4,000 + 10,000 + 50,000 = 65,000 bytes and files 2 + 1 + 2 + 3
// = 8. counting is stored as given.
RecordedScan Scan(const std::string& host, const std::string& base, int64_t time,
                  const std::vector<RecordedDirectory>& directories, const char* counting = "links=once") {
    RecordedScan scan;
    scan.Summary.Host = host;
    scan.Summary.Base = base;
    scan.Summary.Time = time;
    scan.Summary.Counting = counting;
    for (const RecordedDirectory& d : directories) {
        scan.Summary.Files += d.Files;
        scan.Summary.Size += d.Size;
        scan.Summary.Allocated += d.Allocated;
    }
    scan.Directories = RecordedDirectories::FromPaths(directories);
    return scan;
}

}  // namespace

std::string RecordFleet(HistoryStore& store) {
    // With FixedNow() at 12/14/2026 10:05, these are 12/12 and 12/13 at 10:05, the dates the table
    // shows. The web1 scan at before + 43200 falls twelve hours later and is not the one the table
    // compares.
    const int64_t before = FixedNow() - 2 * 86400, last = FixedNow() - 86400;
    const std::string hostile = "db\t1\n\xff";
    const std::vector<RecordedScan> scans = {
        Scan("web1", "/srv/share", before,
             {{"", 2, 1000, 4096}, {"logs", 1, 4000, 4096}, {"logs/app", 2, 10000, 12288}, {"home", 3, 50000, 53248}}),
        Scan("web1", "/srv/share", before + 43200, {{"", 1, 99999, 102400}}, "links=each;one-fs"),
        Scan("web1", "/srv/share", last,
             {{"", 2, 1000, 4096},
              {"logs", 1, 4000, 4096},
              {"logs/app", 3, 30000, 32768},
              {"home", 3, 45000, 49152},
              {"tmp", 1, 7000, 8192}}),
        Scan("web2", "/srv/share", last, {{"", 3, 9000, 12288}}),
        Scan("web2", "/data", before, {{"", 1, 100, 4096}, {"a", 5, 1000000, 1003520}}),
        Scan("web2", "/data", last, {{"", 1, 100, 4096}, {"a", 4, 900000, 901120}}),
        Scan(hostile, "/x\x01y/\xfe", before, {{"", 1, 500, 4096}, {"q\tr", 1, 500, 4096}}),
        Scan(hostile, "/x\x01y/\xfe", last, {{"", 1, 500, 4096}, {"q\tr", 2, 2500, 4096}}),
    };
    // Stops at the first scan the store refuses and returns its message; an empty result means all
    // eight were recorded.
    for (const RecordedScan& scan : scans)
        if (std::string problem = store.Record(scan); !problem.empty()) return problem;
    return {};
}

// Totals traced from the scans: size now is 3,000 + 87,000 + 900,100 + 9,000 = 999,100, and change
// is 2,000 + 22,000 - 100,000 = -76,000, with the base that has no earlier scan adding nothing. A
// directory's size includes its subdirectories, so logs went from 14,000 to 34,000 (+142.86%);
// home, which shrank, gets no row.
std::vector<std::string> FleetTable() {
    return {
        "HOST      LAST SCAN         PREVIOUS SCAN     SIZE NOW    CHANGE      CHANGE %  PATH",
        "--------  ----------------  ----------------  --------  --------  ------------  --------------------",
        "db\\t1\\n\xff  12/13/2026 10:05  12/12/2026 10:05     3,000    +2,000      +200.00%  /x\\x01y/\xfe",
        "                                                 2,500    +2,000      +400.00%    /x\\x01y/\xfe/q\\tr",
        "web1      12/13/2026 10:05  12/12/2026 10:05    87,000   +22,000       +33.85%  /srv/share",
        "                                                34,000   +20,000      +142.86%    /srv/share/logs",
        "                                                30,000   +20,000      +200.00%    /srv/share/logs/app",
        "                                                 7,000    +7,000         (new)    /srv/share/tmp",
        "web2      12/13/2026 10:05  12/12/2026 10:05   900,100  -100,000       -10.00%  /data",
        "web2      12/13/2026 10:05                       9,000            (no earlier)  /srv/share",
        "--------  ----------------  ----------------  --------  --------  ------------  --------------------",
        "",
        "                         3 HOSTS",
        "                         4 BASES",
        "                   999,100 TOTAL SIZE NOW",
        "                   -76,000 TOTAL CHANGE",
    };
}

}  // namespace quillory::testing
