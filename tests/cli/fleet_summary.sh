#!/usr/bin/env bash
# The Fleet summary (ReportType=GR with GRHosts) of a history this host recorded:
# its exit statuses, the settings it refuses, and its HTML and JSON Lines forms read
# by tidy and the schema's validator, with a base whose name holds markup and a tab,
# in the C and the comma-decimal locale.
set -u
quillory=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.bash"
export XDG_STATE_HOME=$work/state TZ=UTC
command -v tidy > /dev/null || { echo "FAILED - tidy is missing (scripts/install-deps.sh)"; exit 1; }

base="$work/srv/<b>share"$'\t'"x"
mkdir -p "$base/logs" "$base/home"
head -c 4000 /dev/zero > "$base/logs/a.log"
head -c 9000 /dev/zero > "$base/home/h"

# run NAME [KEY=VALUE...]: a Growth run of the base with the history in the work folder.
run() {
    local name=$1; shift
    {
        echo "[Options]"
        # A key's first line is the one read: these come before the defaults.
        for kv in "$@"; do echo "$kv"; done
        echo "ReportFile=$work/$name.out"
        echo "ReportType=GR"
        echo "HistoryFile=$work/history.sqlite"
        echo "GRBaseDirectory=$base"
    } > "$work/$name.ini"
    "$quillory" -run "$work/$name.ini" 2> "$work/$name.err"
}
host=$(hostname)

run first; check "the first Growth run records a scan" test $? -eq 0
head -c 30000 /dev/zero > "$base/logs/b.log"
run second; check "the second one records another" test $? -eq 0

run fleet GRHosts=*
check "a Fleet summary of every host exits 0" test $? -eq 0
check "its header says no tree was walked" grep -q $'^Directory walk... None: read from the history of scans\r$' "$work/fleet.out"
check "its base line has the growth since the scan before" grep -q "+30,000 .* +230.77%  $work/srv/<b>share\\\\tx"$'\r$' "$work/fleet.out"
check "the directory that grew is listed below it" grep -q "+30,000 .*   $work/srv/<b>share\\\\tx/logs"$'\r$' "$work/fleet.out"
check "the totals close it" grep -q $'^ *+30,000 TOTAL CHANGE\r$' "$work/fleet.out"

printf '[Options]\nReportFile=%s\nReportType=GR\nHistoryFile=%s\nGRHosts=*\n' \
    "$work/nobase.out" "$work/history.sqlite" > "$work/nobase.ini"
"$quillory" -run "$work/nobase.ini" 2> "$work/nobase.err"
check "without GRBaseDirectory the summary exits 0" test $? -eq 0
check "and lists every base" grep -q $'^Base directory... Every base\r$' "$work/nobase.out"
check "the base recorded among them" grep -q "+30,000 .*  $work/srv/<b>share\\\\tx"$'\r$' "$work/nobase.out"

run alert GRHosts="$host" GRFailAbove=10000
check "past GRFailAbove the run exits 3" test $? -eq 3
check "and stderr names the host and base" grep -q "^quillory: $host:$work/srv/<b>share\\\\tx grew by more than 10000 bytes" "$work/alert.err"
run calm "GRHosts=nobody-here, $host" GRFailAbove=40000
check "under it the run exits 0" test $? -eq 0
check "a host without a scan is listed as such" grep -q $'^nobody-here .*(no scan recorded)\r$' "$work/calm.out"

run nohistory GRHosts=* HistoryFile="$work/none/history.sqlite"
check "a history that cannot be read exits 1" test $? -eq 1
check "and says so on stderr" grep -q "history: .*none/history.sqlite" "$work/nohistory.err"
check "and in the report" grep -q "^History.......... Could not be used: " "$work/nohistory.out"

for refused in "GRHosts= , " "GRReportFormat=P" "GRReportFormat=N"; do
    run refused "$refused" GRHosts=*
    check "$refused is refused with status 2" test $? -eq 2
    check "$refused: the message says why" grep -q -e "GRHosts" -e "${refused#GR}" "$work/refused.err"
done

for locale in C de_DE.UTF-8; do
    LC_ALL=$locale run "html-$locale" GRHosts=* GRReportFormat=H
    check "$locale: the HTML form is written" test $? -eq 0
    out=$(tidy -errors -q "$work/html-$locale.out" 2>&1); status=$?
    check "$locale: tidy finds no error in it" test "$status" -lt 2 -a -z "$out"
    check "$locale: its title is the Fleet summary's" grep -q "<h1>Fleet summary</h1>" "$work/html-$locale.out"
    check "$locale: the base's markup and tab are escaped" grep -q "/srv/&lt;b&gt;share\\\\tx/logs</td>" "$work/html-$locale.out"
done

run jsonl GRHosts=* GRReportFormat=J
check "the JSON Lines form is written" test $? -eq 0
check "every line of it is valid against the schema" \
    /usr/bin/python3 "$here/validate_jsonl.py" "$here/../../docs/quillory-report.schema.json" "$work/jsonl.out"
check "its base line carries the change" grep -q '"type":"base","host":".*"size":43000,"change":30000' "$work/jsonl.out"

finish
