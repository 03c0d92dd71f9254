#!/usr/bin/env bash
# The report file of an unattended run while the run goes on: removed, moved (as
# logrotate does) or swapped for a link; and runs stopped by a signal or a full disk
# before their first report was whole, which must leave yesterday's report as it was.
set -u
quillory=$1
source "$(dirname "$0")/checks.bash"

umask 022
chmod 755 "$work"
mkdir -p "$work/big"
for d in $(seq 1 40); do
    mkdir "$work/big/$d"
    (cd "$work/big/$d" && touch $(seq -f "file-%g.txt" 1 500))
done
chmod -R a+rX "$work/big"
settings() {  # settings file, report file, list
    printf '[Options]\nReportFile=%s\nFLBaseDirectory=%s\nFLIncludeSubdirectories=Yes\nBaseDirsList=%s\n' \
        "$2" "$work/big" "$3" > "$1"
    chmod 644 "$1"
}
for i in $(seq 1 30); do echo "$work/big"; done > "$work/thirty.lst"
for i in $(seq 1 400); do echo "$work/big"; done > "$work/long.lst"
chmod 644 "$work/thirty.lst" "$work/long.lst"
echo "$work/big" > "$work/one.lst"
settings "$work/one.ini" "$work/one.txt" "$work/one.lst"
"$quillory" -run "$work/one.ini" 2> /dev/null
one_report=$(stat -c %s "$work/one.txt")

# Stops the process $1 (SIGSTOP) as soon as it has a file open whose /proc link
# matches the glob $2, its work file, and prints that link's path in /proc; waits up
# to 10 s.
stop_at_work_file() {
    local fd
    for _ in $(seq 1 2000); do
        fd=$(find /proc/"$1"/fd -lname "$2" -print -quit 2> /dev/null)
        if [ -n "$fd" ]; then
            kill -STOP "$1"
            echo "$fd"
            return 0
        fi
    done
}
# Stops the process $1 as soon as it catches SIGTERM (its handlers are in place),
# long before its first report can be whole.
stop_when_catching() {
    local key value
    for _ in $(seq 1 20000); do
        value=0
        while read -r key value; do [ "$key" = SigCgt: ] && break; done < /proc/"$1"/status 2> /dev/null
        if (( 0x${value:-0} & 0x4000 )); then
            kill -STOP "$1"
            return 0
        fi
    done
}
# The path in /proc of the report or work file the process $1 holds open, or
# /dev/null while it holds none (the walked tree is under big/).
open_report_file() {
    local fd link
    for fd in /proc/"$1"/fd/*; do
        link=$(readlink "$fd" 2> /dev/null)
        [[ $link == "$work/"* && $link != "$work/big"* ]] && { echo "$fd"; return; }
    done
    echo /dev/null
}
# Sends signal $2 to the stopped process $1 and lets it go on. Whether the run had
# completed a report by then is told by its work file $3: while it holds less than a
# report, none was complete (on a machine so fast that one was, the case is skipped).
signal_before_first_report() {
    local size
    size=$(stat -L -c %s "$3" 2> /dev/null || echo 0)
    kill -"$2" "$1"
    kill -CONT "$1"
    [ "$size" -lt "$one_report" ]
}
# Stops the process $1 as soon as its work file holds more than one report, so that
# what the test does to the report file comes while the run goes on, however fast or
# loaded the machine; fails when the run ended first.
stop_after_first_report() {
    local fd
    for _ in $(seq 1 1000); do
        kill -0 "$1" 2> /dev/null || return 1
        for fd in /proc/"$1"/fd/*; do
            [[ $(readlink "$fd" 2> /dev/null) == "$work/"* ]] || continue
            if [ "$(stat -L -c %s "$fd" 2> /dev/null || echo 0)" -gt "$one_report" ]; then
                kill -STOP "$1"
                # The last report may have been whole by the time it stopped.
                [ "$(stat -L -c %s "$fd" 2> /dev/null || echo 0)" -lt $((30 * one_report)) ] && return 0
                kill -CONT "$1"
                return 1
            fi
        done
        sleep 0.02
    done
    return 1
}
# The C library's text for an error number, in the current (UTF-8 or C) locale.
strerror() { perl -CO -MPOSIX -MErrno -e 'use locale; setlocale(LC_ALL, ""); $! = &{"Errno::$ARGV[0]"}; print "$!\n"' "$1"; }
yesterday() { printf "yesterday's whole report\r\nwith two lines\r\n" > "$1"; cp "$1" "$work/expected"; }

# Each stopping signal before the first report is whole: the old report byte for byte.
# SIGTERM comes while the first report is being made, the others as soon as the run
# catches them.
for sig in TERM INT HUP; do
    yesterday "$work/sig.txt"
    settings "$work/sig.ini" "$work/sig.txt" "$work/long.lst"
    "$quillory" -run "$work/sig.ini" 2> "$work/err" & pid=$!
    if [ "$sig" = TERM ]; then
        fd=$(stop_at_work_file "$pid" "$work/#*")
    else
        stop_when_catching "$pid"
        # A loaded machine may notice late: the open report file tells how far it got.
        fd=$(open_report_file "$pid")
    fi
    if ! signal_before_first_report "$pid" "$sig" "$fd"; then
        wait "$pid"
        echo "skip - SIG$sig came after the first report"
        continue
    fi
    wait "$pid"; status=$?
    check "SIG$sig before the first report ends the run ($status)" test "$status" -gt 128
    check "SIG$sig: yesterday's report is as it was, byte for byte" cmp -s "$work/sig.txt" "$work/expected"
    check "SIG$sig: stderr says the file was left as it was" grep -q "stopped by SIG$sig before a report was complete" "$work/err"
done
check "nothing is left beside the report file" test "$(ls -A "$work" | grep -c quillory-)" -eq 0

# The report file removed, moved away, moved away and made anew (logrotate's
# "create"), or swapped for a symbolic link while the run goes on.
for action in rm mv create symlink; do
    report="$work/moving-$action.txt"
    yesterday "$report"
    settings "$work/move.ini" "$report" "$work/thirty.lst"
    "$quillory" -run "$work/move.ini" 2> "$work/err" & pid=$!
    if ! stop_after_first_report "$pid"; then
        wait "$pid"
        echo "skip - $action: the run ended before the test could act"
        continue
    fi
    case $action in
        rm) rm "$report" ;;
        mv) mv "$report" "$report.1" ;;
        create) mv "$report" "$report.1"; : > "$report"; chmod 640 "$report" ;;
        symlink) rm "$report"; ln -s "$work/victim" "$report"; echo "victim" > "$work/victim" ;;
    esac
    kill -CONT "$pid"
    wait "$pid"; status=$?
    if [ "$action" = symlink ]; then
        check "$action: the run fails with status 2 ($status)" test "$status" -eq 2
        check "$action: the link's target is untouched" grep -qx victim "$work/victim"
        kept=$(sed -n 's/.*the reports are kept in //p' "$work/err")
        check "$action: stderr says why and where the reports are" grep -q "was replaced by a symbolic link during the run" "$work/err"
        check "$action: and they are there, all thirty" test -n "$kept" -a "$(stat -c %s "$kept" 2> /dev/null)" = $((30 * one_report))
        check "$action: readable by root only" test "$(stat -c %a "$kept")" = 600
        rm -f "$kept"
        continue
    fi
    check "$action: the run says the report was written anew, with status 1 ($status)" test "$status" -eq 1
    check "$action: on stderr" grep -q "during the run; the reports were written to it anew" "$work/err"
    check "$action: all thirty reports are under the name" test "$(stat -c %s "$report")" -eq $((30 * one_report))
    [ "$action" = rm ] ||
        check "$action: the moved file is yesterday's report, untouched" cmp -s "$report.1" "$work/expected"
    [ "$action" = create ] && check "$action: with the new file's mode" test "$(stat -c %a "$report")" = 640
done
check "no work file is left behind" test "$(ls -A "$work" | grep -c '^\.moving.*quillory-')" -eq 0

if [ "$(id -u)" -ne 0 ] || ! command -v setpriv > /dev/null; then
    echo "skip - the in-place and full-disk cases need root"
    finish
fi
# An array, not a function: in the background $! must be the run itself.
as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups)

# A folder the caller may not write in: the reports go into the file in place, said
# on stderr, and only once they are whole.
mkdir -m 755 "$work/closed"
yesterday "$work/closed/report.txt"
chown 65534:65534 "$work/closed/report.txt"
settings "$work/closed.ini" "$work/closed/report.txt" "$work/long.lst"
"${as_other[@]}" "$quillory" -run "$work/closed.ini" 2> "$work/err" & pid=$!
sleep 1
kill -KILL "$pid"; wait "$pid" 2> /dev/null
check "in place: SIGKILL after 1 s leaves yesterday's report byte for byte" cmp -s "$work/closed/report.txt" "$work/expected"
check "in place: stderr says the run writes in place" grep -q "writing the reports into it in place" "$work/err"
"${as_other[@]}" "$quillory" -run "$work/closed.ini" 2> "$work/err" & pid=$!
fd=$(stop_at_work_file "$pid" "*(deleted)")
if signal_before_first_report "$pid" TERM "$fd"; then
    wait "$pid"; status=$?
    check "in place: SIGTERM before the first report ends the run with 143 ($status)" test "$status" -eq 143
    check "in place: and leaves yesterday's report byte for byte" cmp -s "$work/closed/report.txt" "$work/expected"
else
    wait "$pid"
    echo "skip - SIGTERM came after the first report"
fi
settings "$work/closed.ini" "$work/closed/report.txt" "$work/one.lst"
"${as_other[@]}" "$quillory" -run "$work/closed.ini" 2> "$work/err"; status=$?
check "in place: a whole run succeeds ($status: $(cat "$work/err"))" test "$status" -eq 0
check "in place: its report replaces yesterday's" test "$(stat -c %s "$work/closed/report.txt")" -eq "$one_report" -a \
    "$(grep -c "Quillory File Listing" "$work/closed/report.txt")" -eq 1

# A full disk before the first report is whole: yesterday's report as it was, beside
# the file and in place.
if mkdir "$work/small" && mount -t tmpfs -o size=256k,mode=755 tmpfs "$work/small" 2> /dev/null; then
    yesterday "$work/small/full.txt"
    settings "$work/full.ini" "$work/small/full.txt" "$work/one.lst"
    "$quillory" -run "$work/full.ini" 2> "$work/err"; status=$?
    check "full disk: the run fails with status 2 ($status)" test "$status" -eq 2
    check "full disk: and says why" grep -q "$(strerror ENOSPC)" "$work/err"
    check "full disk: yesterday's report is as it was" cmp -s "$work/small/full.txt" "$work/expected"
    chown 65534:65534 "$work/small/full.txt"
    "${as_other[@]}" "$quillory" -run "$work/full.ini" 2> "$work/err"; status=$?
    check "full disk in place: the run fails with status 2 ($status)" test "$status" -eq 2
    check "full disk in place: and says why" grep -q "$(strerror ENOSPC)" "$work/err"
    check "full disk in place: yesterday's report is as it was" cmp -s "$work/small/full.txt" "$work/expected"
    umount "$work/small"
fi

finish
