#!/usr/bin/env bash
# Nightly Growth runs as cron makes them: the history, exit status 3 past the limit,
# and the history sub-command.
set -u
quillory=$1
source "$(dirname "$0")/checks.bash"
export XDG_STATE_HOME=$work/state

mkdir -p "$work/tree/logs" && head -c 1000 /dev/zero > "$work/tree/logs/a"
cat > "$work/gr.ini" <<INI
[Options]
ReportFile=$work/out.txt
ReportType=GR
GRBaseDirectory=$work/tree
GRFailAbove=1 KB
INI

"$quillory" -run "$work/gr.ini" 2> "$work/stderr"; status=$?
check "the first scan exits 0" test "$status" -eq 0
check "the first scan says so" grep -q "^No earlier scan of this base directory is in the history; this scan was recorded." "$work/out.txt"
check "the history is in the state folder, private" test "$(stat -c %a "$work/state/quillory")" = 700

head -c 5000 /dev/zero > "$work/tree/logs/b"
"$quillory" -run "$work/gr.ini" 2> "$work/stderr"; status=$?
check "growth past GRFailAbove exits 3" test "$status" -eq 3
check "and says so on stderr" grep -q "grew by more than 1024 bytes" "$work/stderr"
check "the report shows the directory" grep -q "+5,000.*logs" "$work/out.txt"

"$quillory" -run "$work/gr.ini" 2> "$work/stderr"; status=$?
check "no growth since exits 0" test "$status" -eq 0

"$quillory" --history > "$work/list" 2>&1; status=$?
check "--history lists the three scans" test "$status" -eq 0 -a "$(grep -c "$work/tree" "$work/list")" -eq 3
sleep 1  # scans of this very second are not older than 0 days
"$quillory" --history --prune 0 > "$work/prune" 2>&1; status=$?
check "--prune 0 removes them" test "$status" -eq 0 -a "$("$quillory" --history | grep -c "$work/tree")" -eq 0
"$quillory" --history --file "$work/none.sqlite" 2> "$work/stderr"; status=$?
check "a missing history file exits 2" test "$status" -eq 2

# Another user's planted link in place of the history is refused, and the run says so.
ln -s /etc/passwd "$work/planted.sqlite"
printf 'HistoryFile=%s\n' "$work/planted.sqlite" >> "$work/gr.ini"
before=$(md5sum < /etc/passwd)
"$quillory" -run "$work/gr.ini" 2> "$work/stderr"; status=$?
check "a planted history link leaves the report written, and the run failed" test "$status" -eq 1 -a -s "$work/out.txt"
check "and is named on stderr" grep -q "quillory: history:" "$work/stderr"
check "and its target is untouched" test "$(md5sum < /etc/passwd)" = "$before"
finish
