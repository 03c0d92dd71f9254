#!/usr/bin/env bash
# Growth runs an alert can rely on: only whole scans become history, what could not
# be read is unknown rather than gone, the exit status never hides a failure, values
# are read exactly or refused, and one tree is one base however it is spelt.
set -u
quillory=$(realpath "$1")
source "$(dirname "$0")/checks.bash"
root=$([ "$(id -u)" -eq 0 ] && echo yes || echo no)
# Runs as another user need to pass through the work folder.
chmod 711 "$work"

# gr NAME KEY=VALUE...: a settings file $work/NAME.ini for a Growth run, its report
# in $work/NAME.txt and its history in $work/NAME.sqlite unless the keys say otherwise.
gr() {
    local name=$1; shift
    { echo "[Options]"; echo "ReportType=GR"; printf '%s\n' "$@"
      printf '%s\n' "$@" | grep -q "^ReportFile=" || echo "ReportFile=$work/$name.txt"
      printf '%s\n' "$@" | grep -q "^HistoryFile=" || echo "HistoryFile=$work/$name.sqlite"
    } > "$work/$name.ini"
}
# run NAME [as]: runs it (as nobody when "nobody"); status in $status, stderr in $work/err.
run() {
    if [ "${2:-}" = nobody ]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups "$quillory" -run "$work/$1.ini" 2> "$work/err"
    else
        "$quillory" -run "$work/$1.ini" 2> "$work/err"
    fi
    status=$?
}
scans() { "$quillory" --history --file "$work/$1.sqlite" 2> /dev/null | grep -c "^ *[0-9]"; }
# file SIZE PATH: a file of exactly SIZE bytes.
file() { mkdir -p "$(dirname "$2")" && head -c "$1" /dev/zero > "$2"; }

# --- A missing base records nothing, and its return is no change ---------------
file 1000 "$work/m/tree/a/x"
gr missing "GRBaseDirectory=$work/m/tree" "GRFailAbove=1"
run missing
mv "$work/m/tree" "$work/m/away"
run missing
check "a missing base exits 1" test "$status" -eq 1
check "and is named on stderr" grep -q "cannot read $work/m/tree" "$work/err"
check "the report says the scan is not recorded" \
    grep -q "^History.......... This scan is not recorded: the base directory could not be read" "$work/missing.txt"
check "and it is not" test "$(scans missing)" -eq 1
mv "$work/m/away" "$work/m/tree"
run missing
check "back again, nothing changed: exit 0" test "$status" -eq 0
check "and no directory is new" bash -c "! grep -q '(new)' '$work/missing.txt'"

# --- Scans that counted space another way are not compared ------------------------
# Hard links once or at each name, one file system or all: the figures of two such
# scans differ though nothing changed, so the earlier scan is the last one counted alike.
file 4000 "$work/k/tree/a/x"
ln "$work/k/tree/a/x" "$work/k/tree/a/y"
gr counted "GRBaseDirectory=$work/k/tree" "GRFailAbove=1"
run counted
gr counted "GRBaseDirectory=$work/k/tree" "GRFailAbove=1" "CountHardLinks=Each"
run counted
check "counted at each name after once: nothing to compare with" \
    grep -q "^Compared with.... (no earlier scan)" "$work/counted.txt"
check "and no false alarm" test "$status" -eq 0
gr counted "GRBaseDirectory=$work/k/tree" "GRFailAbove=1" "StayOnFileSystem=Yes"
run counted
check "one file system after all of them: nothing to compare with" \
    grep -q "^Compared with.... (no earlier scan)" "$work/counted.txt"
gr counted "GRBaseDirectory=$work/k/tree" "GRFailAbove=1"
run counted
check "counted as the first scan: compared with it" grep -q "^Compared with.... Scan of" "$work/counted.txt"
check "and the hard link counted once, no change" grep -q " 0 TOTAL CHANGE" "$work/counted.txt"
check "exit 0" test "$status" -eq 0

# --- Directories that cannot be read are unknown, then and now ------------------
if [ "$root" = yes ]; then
    mkdir -p "$work/u" && chown nobody "$work/u"
    setpriv --reuid=nobody --regid=nogroup --clear-groups bash -c "
        mkdir -p '$work/u/tree/a' '$work/u/tree/locked/deep' &&
        head -c 1000 /dev/zero > '$work/u/tree/a/x' && head -c 7000 /dev/zero > '$work/u/tree/locked/deep/y'"
    gr unread "GRBaseDirectory=$work/u/tree" "GRFailAbove=1 KB" "HistoryFile=$work/u/h.sqlite" \
        "ReportFile=$work/u/unread.txt"
    run unread nobody
    chmod 000 "$work/u/tree/locked"
    file 5000 "$work/u/tree/a/z" && chown nobody "$work/u/tree/a/z"
    run unread nobody
    check "growth past the limit with an unreadable directory exits 1, not 3" test "$status" -eq 1
    check "the growth is still said on stderr" grep -q "grew by more than 1024 bytes" "$work/err"
    check "the directory is unreadable now, not gone" grep -q "unreadable now  */locked"$'\r' "$work/u/unread.txt"
    check "nothing is gone" bash -c "! grep -q '(gone)' '$work/u/unread.txt'"
    check "the total change leaves it out" grep -q "^ *+5,000 TOTAL CHANGE" "$work/u/unread.txt"
    chmod 755 "$work/u/tree/locked"
    run unread nobody
    check "readable again it was unreadable then, not new" grep -q "unreadable then  */locked"$'\r' "$work/u/unread.txt"
    check "nothing is new" bash -c "! grep -q '(new)' '$work/u/unread.txt'"
    check "and nothing changed: exit 0" test "$status" -eq 0
else
    echo "skip - unreadable directories need root to run as another user"
fi

# --- A mount point seen unmounted is another file system ------------------------
if [ "$root" = yes ] && mkdir -p "$work/mnt" && mount -t tmpfs -o size=1m tmpfs "$work/mnt" 2> /dev/null; then
    file 3000 "$work/mnt/a/x"
    gr mount "GRBaseDirectory=$work/mnt" "GRFailAbove=1"
    run mount
    umount "$work/mnt"
    run mount
    check "the base on another file system exits 1" test "$status" -eq 1
    check "and says so on stderr" grep -q "is on another file system than in the scan compared with (then tmpfs on tmpfs" "$work/err"
    check "and in the header" grep -q "^File system...... Changed: then tmpfs on tmpfs, now " "$work/mount.txt"
else
    echo "skip - mounting a tmpfs needs root"
fi

# --- A report not written whole records nothing ---------------------------------
file 100 "$work/w/tree/x"
if [ "$root" = yes ] && mkdir -p "$work/small" && mount -t tmpfs -o size=16k tmpfs "$work/small" 2> /dev/null; then
    gr full "GRBaseDirectory=$work/w/tree" "ReportFile=$work/small/r.txt"
    head -c 16384 /dev/zero > "$work/small/filler" 2> /dev/null
    run full
    check "a full disk fails the run" test "$status" -eq 2
    check "and its scan is not recorded" test "$(scans full)" -eq 0
    umount "$work/small"
else
    echo "skip - a full file system needs root"
fi
# A large tree, so that the signal comes while the run is at work.
mkdir -p "$work/big"
(cd "$work/big" && for d in $(seq 1 40); do mkdir "d$d"; (cd "d$d" && touch $(seq -f "f%g" 1 500)); done)
gr term "GRBaseDirectory=$work/big"
"$quillory" -run "$work/term.ini" 2> "$work/err" & kill -TERM $!
wait $!; status=$?
check "SIGTERM ends the run with 143" test "$status" -eq 143
check "and its scan is not recorded" test "$(scans term)" -eq 0

# --- Exit status: a failure is never hidden behind the growth alert -------------
file 1000 "$work/e/tree/x"
gr status "GRBaseDirectory=$work/e/tree" "GRFailAbove=1 KB"
run status
file 5000 "$work/e/tree/y"
run status
check "growth alone exits 3" test "$status" -eq 3
cp "$work/status.sqlite" "$work/status.good"
printf 'not a database at all, but long enough to have a header......\n' > "$work/status.sqlite"
rm -f "$work/status.sqlite-wal" "$work/status.sqlite-shm"
file 5000 "$work/e/tree/z"
run status
check "a corrupt history exits 1" test "$status" -eq 1
check "the report says the history could not be used" \
    grep -q "^Compared with.... (the history could not be used)" "$work/status.txt"
check "and why" grep -q "^History.......... Could not be used: History file $work/status.sqlite" "$work/status.txt"
check "and never that the scan was recorded" bash -c "! grep -q 'was recorded\|(no earlier scan)' '$work/status.txt'"
check "stderr says so" grep -q "^quillory: history: " "$work/err"
if [ "$root" = yes ]; then
    cp "$work/status.good" "$work/status.sqlite"
    # Another user's history, as planted 0666 in a shared folder, receives nothing.
    chown nobody "$work/status.sqlite" && chmod 666 "$work/status.sqlite"
    before=$(md5sum < "$work/status.sqlite")
    run status
    check "another user's history file exits 1" test "$status" -eq 1
    check "and is named as such" grep -q "is owned by another user; it is not used" "$work/status.txt"
    check "and receives no scan" test "$(md5sum < "$work/status.sqlite")" = "$before"
    chown root "$work/status.sqlite" && chmod 600 "$work/status.sqlite"
    # A planted write-ahead log would be read as part of the database.
    : > "$work/status.sqlite-wal" && chown nobody "$work/status.sqlite-wal"
    run status
    check "another user's -wal beside it exits 1" test "$status" -eq 1
    check "and is named" grep -q "has a companion $work/status.sqlite-wal owned by another user" "$work/status.txt"
    rm -f "$work/status.sqlite-wal"
    # A folder anyone may change, without the sticky bit.
    mkdir -m 777 "$work/open" && chmod 777 "$work/open"
    gr openfolder "GRBaseDirectory=$work/e/tree" "HistoryFile=$work/open/h.sqlite"
    run openfolder
    check "a history in a folder others may change exits 1" test "$status" -eq 1
    check "and none is made there" test ! -e "$work/open/h.sqlite"
fi
# Directory Size only records: its report stands, the failure is said on stderr.
{ echo "[Options]"; echo "ReportFile=$work/ds.txt"; echo "ReportType=DS"
  echo "DSBaseDirectory=$work/e/tree"; echo "HistoryFile=$work/ds.sqlite"; } > "$work/ds.ini"
ln -s /etc/passwd "$work/ds.sqlite"
"$quillory" -run "$work/ds.ini" 2> "$work/err"; status=$?
check "Directory Size keeps exit 0 when recording fails" test "$status" -eq 0
check "and says so on stderr" grep -q "^quillory: history: History file $work/ds.sqlite is a symbolic link" "$work/err"

# --- Values are read exactly or refused -----------------------------------------
file 10 "$work/v/tree/x"
while IFS='|' read -r line shown; do
    gr value "GRBaseDirectory=$work/v/tree" "$line"
    run value
    check "$line is read" test "$status" -eq 0
    check "$line shows as $shown" grep -qF "$shown" "$work/value.txt"
done <<'CASES'
GRMinChange=0.5 MB|Directories...... Changed by at least 0.5 MB
GRMinChange=10 GiB|Directories...... Changed by at least 10 GB
GRMinChange=1,536kib|Directories...... Changed by at least 1,536 KB
GRMinChange=3 t|Directories...... Changed by at least 3 TB
GRMinChange=1,000,000|Directories...... Changed by at least 1,000,000
GRMinChangePercent=12.5|Directories...... Changed by at least 12.5%
GRMinChangePercent=50%|Directories...... Changed by at least 50%
CASES
while IFS='|' read -r key value forms; do
    gr value "GRBaseDirectory=$work/v/tree" "$key=$value"
    rm -f "$work/value.txt"
    run value
    check "$key=$value is refused with exit 2" test "$status" -eq 2
    check "in one line naming key, value and forms" test "$(cat "$work/err")" = \
        "quillory: cannot use settings file $work/value.ini: $key value \"$value\" is refused: use $forms."
    check "and no report is written" test ! -e "$work/value.txt"
done <<'CASES'
GRFailAbove|abc|a number of bytes (5,000,000) or a number with a unit, KB, MB, GB or TB in powers of 1024 (KiB, MiB, GiB, TiB or K, M, G, T alike, any letter case; decimals allowed: 1.5 GB)
GRFailAbove|1e9|a number of bytes (5,000,000) or a number with a unit, KB, MB, GB or TB in powers of 1024 (KiB, MiB, GiB, TiB or K, M, G, T alike, any letter case; decimals allowed: 1.5 GB)
GRMinChange|10 PB|a number of bytes (5,000,000) or a number with a unit, KB, MB, GB or TB in powers of 1024 (KiB, MiB, GiB, TiB or K, M, G, T alike, any letter case; decimals allowed: 1.5 GB)
GRMinChangePercent|12.345|a percentage such as 50, 12.5 or 12.5% (at most two decimals)
GRCompareBefore|2026-02-30 10:00|a local date and time as YYYYMMDDhhmm, YYYY-MM-DD hh:mm or YYYY-MM-DDThh:mm
GRCompareBefore|yesterday|a local date and time as YYYYMMDDhhmm, YYYY-MM-DD hh:mm or YYYY-MM-DDThh:mm
CASES
{ echo "[Options]"; echo "ReportFile=$work/tr.txt"; echo "ReportType=TR"; echo "TRBaseDirectory=$work/v/tree"
  echo "TRDateFrom=202613010000"; } > "$work/tr.ini"
"$quillory" -run "$work/tr.ini" 2> "$work/err"; status=$?
check "month 13 in TRDateFrom is refused, not rolled over" test "$status" -eq 2
check "naming the key" grep -q "TRDateFrom value \"202613010000\" is refused" "$work/err"
if locale -a 2> /dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    gr value "GRBaseDirectory=$work/v/tree" "GRMinChange=1.5 GB" "GRMinChangePercent=12.5"
    LC_ALL=de_DE.UTF-8 run value
    check "in a comma locale 1.5 GB and 12.5 are read as written" test "$status" -eq 0
    check "and shown so" grep -qF "Changed by at least 1.5 GB or 12.5%" "$work/value.txt"
else
    echo "skip - the de_DE.UTF-8 locale is not installed"
fi

# --- Growth of a directory is that of its subtree -------------------------------
for i in $(seq 1 20); do file 10000 "$work/s/tree/top/leaf$i/f"; done
for i in $(seq 1 6); do file 100 "$work/s/tree/old/sub$i/f"; done
gr subtree "GRBaseDirectory=$work/s/tree" "GRMinChange=100 KB"
run subtree
cp "$work/subtree.sqlite" "$work/subtree.first"
for i in $(seq 1 20); do file 30720 "$work/s/tree/top/leaf$i/g"; done
mv "$work/s/tree/old" "$work/s/tree/renamed"
run subtree
check "20 leaves grown by 30 KB each show as their parent's 600 KB" grep -q "^ *200,000  *814,400  *+614,400 .*  /top"$'\r' "$work/subtree.txt"
check "no leaf passes the 100 KB limit" bash -c "! grep -q '/leaf' '$work/subtree.txt'"
# Once more against the first scan, with no limit.
gr subtree "GRBaseDirectory=$work/s/tree" "GRSortBy=P"
cp "$work/subtree.first" "$work/subtree.sqlite"
run subtree
check "a renamed tree is one gone line" test "$(grep -c '(gone)' "$work/subtree.txt")" -eq 1
check "and one new line" test "$(grep -c '(new)' "$work/subtree.txt")" -eq 1
gr subtree "GRBaseDirectory=$work/s/tree" "GRMinChange=100 KB" "GRDirectorySize=F"
rm -f "$work/subtree.sqlite"*
run subtree
for i in $(seq 1 20); do file 40000 "$work/s/tree/top/leaf$i/g"; done
run subtree
check "GRDirectorySize=F compares the files directly in each" grep -q "^Sizes............ Files directly in each directory" "$work/subtree.txt"
check "and then /top itself did not change" bash -c "! grep -q ' /top'\$'\\r' '$work/subtree.txt'"

# --- One tree is one base, however it is spelt ---------------------------------
file 10 "$work/c/data/x" && mkdir -p "$work/c/x"
for spelling in "$work/c/data/" "$work/c//data" "$work/c/x/../data" "data" "../data"; do
    gr canon "GRBaseDirectory=$spelling"
    case $spelling in data) cd "$work/c" ;; ../data) cd "$work/c/x" ;; *) cd "$work" ;; esac
    run canon
    cd "$work"
done
check "every spelling compared with the scan before it" grep -q "^Compared with.... Scan of" "$work/canon.txt"
check "--history --base with a trailing slash finds all five" \
    test "$("$quillory" --history --file "$work/canon.sqlite" --base "$work/c/data/" | grep -c "$work/c/data\$")" -eq 5
if command -v sqlite3 > /dev/null; then
    sqlite3 "$work/canon.sqlite" "UPDATE scan SET host = CAST('elsewhere' AS BLOB)"
    gr canon "GRBaseDirectory=$work/c/data"
    run canon
    check "another host's scans are not compared with" grep -q "^Compared with.... (no earlier scan)" "$work/canon.txt"
    gr canon "GRBaseDirectory=$work/c/data" "GRCompareHost=elsewhere"
    run canon
    check "unless GRCompareHost names it" grep -q "^Compared with.... Scan of .* on elsewhere"$'\r' "$work/canon.txt"
else
    echo "skip - the sqlite3 program is not installed"
fi
finish
