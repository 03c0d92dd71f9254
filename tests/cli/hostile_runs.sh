#!/usr/bin/env bash
# Unattended runs as root on a shared machine: report files that another user
# planted, inputs that must survive, signals, far-future times and a comma-decimal
# locale.
set -u
quillory=$1
source "$(dirname "$0")/checks.bash"

mkdir -p "$work/tree/a" "$work/tree/b"
for f in 1 2 3; do head -c 1000 /dev/zero > "$work/tree/a/$f.dat"; done
head -c 1000 /dev/zero > "$work/tree/b/1.dat"
settings() {  # file, lines...
    local file=$1; shift
    { echo "[Options]"; printf '%s\n' "$@"; } > "$file"
}
run() {  # settings file; sets status, stderr in $work/err
    timeout 20 "$quillory" -run "$1" > /dev/null 2> "$work/err"; status=$?
}

# Percentages in a locale whose decimal separator is a comma.
if locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    settings "$work/ds.ini" "ReportFile=$work/ds.txt" "ReportType=DS" "DSBaseDirectory=$work/tree" \
        "DSReportType=D" "DSOutputPercentages=Yes"
    LC_ALL=de_DE.UTF-8 timeout 20 "$quillory" -run "$work/ds.ini" 2> /dev/null
    check "comma locale: three quarters of the files in a" grep -q "    3   75,00%       3.000   75,00%  /a" "$work/ds.txt"
    check "comma locale: no doubled separators" bash -c "! grep -q ',,' '$work/ds.txt'"
    settings "$work/dst.ini" "ReportFile=$work/dst.txt" "ReportType=DS" "DSBaseDirectory=$work/tree" \
        "DSReportType=D" "DSOutputPercentages=Yes" "DSReportFormat=T"
    LC_ALL=de_DE.UTF-8 timeout 20 "$quillory" -run "$work/dst.ini" 2> /dev/null
    check "comma locale: Tab-Delimited percent cells" grep -q $'\t 25,00%\t' "$work/dst.txt"
else
    echo "skip - the de_DE.UTF-8 locale is not installed"
fi

# A file time after 2262: its real date, and only ranges that hold it.
head -c 10 /dev/zero > "$work/tree/b/future.dat"
if touch -d "2300-01-01 00:00 UTC" "$work/tree/b/future.dat" 2> /dev/null; then
    settings "$work/tr.ini" "ReportFile=$work/tr.txt" "ReportType=TR" "TRBaseDirectory=$work/tree" \
        "TRIncludeSubdirectories=Yes" "TRDateFrom=229912310000" "TRDateTo=230001020000" "DateFormat=YMD"
    TZ=UTC run "$work/tr.ini"
    check "a 2300 file time is in a range that holds it" grep -q "^2300/01/01 00:00 .*future.dat" "$work/tr.txt"
    settings "$work/tr.ini" "ReportFile=$work/tr.txt" "ReportType=TR" "TRBaseDirectory=$work/tree" \
        "TRIncludeSubdirectories=Yes" "TRDateFrom=190001010000" "TRDateTo=226201010000"
    TZ=UTC run "$work/tr.ini"
    check "and not in one that ends before it" bash -c "! grep -q future.dat '$work/tr.txt'"
fi
rm -f "$work/tree/b/future.dat"

# Report files another user could have put in a shared sticky folder.
if [ "$(id -u)" -eq 0 ] && command -v setpriv > /dev/null; then
    shared="$work/shared"
    mkdir -m 1777 "$shared"
    chmod 755 "$work"
    as_other() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
    echo "root's own file" > "$work/victim"
    as_other ln -s "$work/victim" "$shared/link.txt"
    as_other mkfifo "$shared/fifo.txt"
    as_other bash -c "umask 0; echo 'theirs' > '$shared/theirs.txt'"
    while IFS='|' read -r name why; do
        settings "$work/p.ini" "ReportFile=$shared/$name" "FLBaseDirectory=$work/tree"
        run "$work/p.ini"
        check "$name is refused with status 2" test "$status" -eq 2
        check "$name: the reason names the file" grep -q "$shared/$name: $why" "$work/err"
    done <<'EOF'
link.txt|it is another user's symbolic link in a shared folder
fifo.txt|not a regular file
theirs.txt|it belongs to another user in a shared folder
EOF
    check "the link's target is untouched" grep -qx "root's own file" "$work/victim"
    check "the other user's file is untouched" grep -qx "theirs" "$shared/theirs.txt"
    # Root's own link there is followed, and the report goes into its target in place.
    ln -s "$work/victim" "$shared/mine.txt"
    settings "$work/p.ini" "ReportFile=$shared/mine.txt" "FLBaseDirectory=$work/tree"
    run "$work/p.ini"
    check "a link of the caller's own is followed" grep -q "Quillory File Listing" "$work/victim"
    check "and stays a link" test -L "$shared/mine.txt"
    # A folder the caller may not write in: the report goes into the file in place.
    mkdir -m 755 "$work/closed"
    touch "$work/closed/report.txt"
    chown 65534:65534 "$work/closed/report.txt"
    chmod 755 "$work/tree" "$work/tree/a" "$work/tree/b"
    settings "$work/closed.ini" "ReportFile=$work/closed/report.txt" "FLBaseDirectory=$work/tree"
    chmod 644 "$work/closed.ini"
    as_other timeout 20 "$quillory" -run "$work/closed.ini" > /dev/null 2>&1; status=$?
    check "a report file in a folder the caller cannot write in is written in place" \
        grep -q "Quillory File Listing" "$work/closed/report.txt"
fi

settings "$work/dev.ini" "ReportFile=/dev/null" "FLBaseDirectory=$work/tree"
run "$work/dev.ini"
check "a device is refused as report file" test "$status" -eq 2

# The report file is one of the run's inputs.
settings "$work/self.ini" "ReportFile=$work/self.ini" "FLBaseDirectory=$work/tree"
cp "$work/self.ini" "$work/self.orig"
run "$work/self.ini"
check "a report file that is the settings file is refused" test "$status" -eq 2
check "and the settings file is intact" cmp -s "$work/self.ini" "$work/self.orig"
echo "$work/tree" > "$work/dirs.lst"
ln "$work/dirs.lst" "$work/dirs-link.txt"
settings "$work/list.ini" "ReportFile=$work/dirs-link.txt" "BaseDirsList=$work/dirs.lst"
run "$work/list.ini"
check "a report file that is the list (another name of it) is refused" test "$status" -eq 2
check "and the list is intact" grep -qx "$work/tree" "$work/dirs.lst"

mkfifo "$work/list.fifo"
settings "$work/fifo.ini" "ReportFile=$work/fifo-list.txt" "BaseDirsList=$work/list.fifo"
run "$work/fifo.ini"
check "a FIFO as list is refused, not waited on" test "$status" -eq 2
check "and said so" grep -q "list.fifo: not a regular file" "$work/err"
run "$work/list.fifo"
check "a FIFO as settings file is refused, not waited on" test "$status" -eq 2

# Path values: cut at 254 characters, and the home directory.
long="$work/$(printf 'x%.0s' $(seq 1 260)).txt"
settings "$work/long.ini" "ReportFile=$long" "FLBaseDirectory=$work/tree"
run "$work/long.ini"
check "a report file path over 254 characters is refused" test "$status" -eq 2
check "and none with the cut name is written" bash -c "! ls '$work' | grep -q '^xxxxxxxxxx'"
mkdir "$work/home"
settings "$work/home.ini" "ReportFile=~/x.txt" "FLBaseDirectory=~/"
cp -r "$work/tree/a/"* "$work/home/"
HOME="$work/home" run "$work/home.ini"
check "~/ is the home directory" grep -q "Base directory... $work/home/" "$work/home/x.txt"

# Signals: the report file holds whole reports only, and the status tells.
mkdir -p "$work/big"
for d in $(seq 1 40); do
    mkdir "$work/big/$d"
    (cd "$work/big/$d" && touch $(seq -f "file-%g.txt" 1 500))
done
settings "$work/one.ini" "ReportFile=$work/one.txt" "FLBaseDirectory=$work/big" "FLIncludeSubdirectories=Yes"
run "$work/one.ini"
one_report=$(stat -c %s "$work/one.txt")
for i in $(seq 1 200); do echo "$work/big"; done > "$work/big.lst"
# Waits (up to 10 s) until the run's work file, open in the process $1 and possibly
# not linked yet, holds a report or more: a fixed sleep would let a fast machine
# finish the whole list first.
await_work() {
    for _ in $(seq 1 200); do
        for fd in /proc/"$1"/fd/*; do
            case $(readlink "$fd" 2>/dev/null) in "$work"/*) ;; *) continue ;; esac
            [ -f "$fd" ] && [ "$(stat -L -c %s "$fd" 2>/dev/null || echo 0)" -gt "$one_report" ] && return 0
        done
        sleep 0.05
    done
}
settings "$work/sig.ini" "ReportFile=$work/sig.txt" "FLBaseDirectory=$work/big" "FLIncludeSubdirectories=Yes" \
    "BaseDirsList=$work/big.lst"
echo "yesterday's whole report" > "$work/sig.txt"
"$quillory" -run "$work/sig.ini" 2> "$work/err" & pid=$!
await_work "$pid"
kill -TERM "$pid"; wait "$pid"; status=$?
check "SIGTERM ends the run with status 143" test "$status" -eq 143
size=$(stat -c %s "$work/sig.txt")
check "the report file holds whole reports only ($size bytes, $one_report per report)" \
    test $((size % one_report)) -eq 0 -a "$size" -lt $((200 * one_report))
check "the signal is named on stderr" grep -q "stopped by SIGTERM" "$work/err"
echo "yesterday's whole report" > "$work/sig.txt"
"$quillory" -run "$work/sig.ini" 2> /dev/null & pid=$!
await_work "$pid"
kill -KILL "$pid"; wait "$pid" 2> /dev/null
check "after SIGKILL the previous report file is whole" grep -qx "yesterday's whole report" "$work/sig.txt"
check "and nothing is left beside it" test "$(ls -A "$work" | grep -c quillory-)" -eq 0

# The report file renamed during a run while another run writes a report under the
# name: the first run's reports go to the name anew when it ends, and the moved file
# keeps what it held.
head -30 "$work/big.lst" > "$work/thirty.lst"
settings "$work/a.ini" "ReportFile=$work/ren.txt" "FLBaseDirectory=$work/big" "FLIncludeSubdirectories=Yes" \
    "BaseDirsList=$work/thirty.lst"
settings "$work/b.ini" "ReportFile=$work/ren.txt" "FLBaseDirectory=$work/tree" "FLIncludeSubdirectories=Yes"
: > "$work/ren.txt"
"$quillory" -run "$work/a.ini" 2> /dev/null & pid=$!
# The first run is held still while the file is moved and the second run writes, so
# that it is still under way then however fast or loaded the machine.
await_work "$pid"
kill -STOP "$pid"
mv "$work/ren.txt" "$work/ren-moved.txt"
run "$work/b.ini"
kill -CONT "$pid"
wait "$pid"; status_a=$?
check "the second run succeeds" test "$status" -eq 0
check "the first run says it wrote the name anew, with status 1" test "$status_a" -eq 1
check "the moved file keeps what it held" test "$(stat -c %s "$work/ren-moved.txt")" -eq 0
check "the first run's reports are on the name" test "$(stat -c %s "$work/ren.txt")" -eq $((30 * one_report))

finish
