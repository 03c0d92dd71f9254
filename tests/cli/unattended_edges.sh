#!/usr/bin/env bash
# The edges of an unattended run: its settings file missing or unreadable, a stray
# word on the command line, a stderr whose reader has gone, names with control
# characters in messages, and Time Range bounds at daylight-saving changes.
set -u
quillory=$1
source "$(dirname "$0")/checks.bash"

chmod 755 "$work"
mkdir -p "$work/tree/a"
head -c 1000 /dev/zero > "$work/tree/a/one.dat"
# The C library's text for an error number, in the current (UTF-8 or C) locale.
strerror() { perl -CO -MPOSIX -MErrno -e 'use locale; setlocale(LC_ALL, ""); $! = &{"Errno::$ARGV[0]"}; print "$!\n"' "$1"; }
run() {  # settings file and more arguments; sets status, stderr in $work/err
    timeout 20 "$quillory" -run "$@" > /dev/null 2> "$work/err"; status=$?
}

# A missing settings file (a typo in a crontab line) and one that cannot be read.
(cd "$work" && HOME="$work" timeout 20 "$quillory" -run "$work/nightyl.ini" > /dev/null 2> "$work/err"); status=$?
check "a missing settings file exits with status 2 ($status)" test "$status" -eq 2
check "naming it and the reason" grep -qx "quillory: cannot read settings file $work/nightyl.ini: $(strerror ENOENT)" "$work/err"
check "and no default report is written" test ! -e "$work/Report1.txt"
printf '[Options]\nReportFile=%s\nFLBaseDirectory=%s\n' "$work/r.txt" "$work/tree" > "$work/s.ini"
if [ "$(id -u)" -eq 0 ] && command -v setpriv > /dev/null; then
    chmod 600 "$work/s.ini"
    setpriv --reuid=65534 --regid=65534 --clear-groups timeout 20 "$quillory" -run "$work/s.ini" > /dev/null 2> "$work/err"
    status=$?
    check "an unreadable settings file exits with status 2 ($status)" test "$status" -eq 2
    check "naming it and the reason" grep -qx "quillory: cannot read settings file $work/s.ini: $(strerror EACCES)" "$work/err"
    chmod 644 "$work/s.ini"
fi
run "$work/s.ini" extra
check "a second file after -run is a usage error ($status)" test "$status" -eq 2
check "said so" grep -q "^quillory: -run takes one settings file, but 2 were given" "$work/err"
check "and nothing is written" test ! -e "$work/r.txt"
: > "$work/empty.ini"
mkdir "$work/home"
(cd "$work" && HOME="$work/home" timeout 20 "$quillory" -run "$work/empty.ini" > /dev/null 2>&1)
check "an empty settings file still means every default (a listing of / in ~/Report1.txt)" \
    grep -q "Base directory... /\$" <(tr -d '\r' < "$work/home/Report1.txt")

# stderr is a pipe whose reader has gone: the messages are lost, the run is not.
mkfifo "$work/err.pipe"
printf '[Options]\nReportFile=%s\nFLBaseDirectory=%s\n' "$work/piped.txt" "$work/missing-base" > "$work/piped.ini"
(exec 3< "$work/err.pipe") &
timeout 20 "$quillory" -run "$work/piped.ini" 2> "$work/err.pipe" > /dev/null; status=$?
wait
check "a closed stderr pipe does not end the run ($status)" test "$status" -eq 0 -o "$status" -eq 1
check "its report is written" grep -q "Quillory File Listing" "$work/piped.txt"

# Names with control characters, as the report shows them, one message a line.
if [ "$(id -u)" -eq 0 ] && command -v setpriv > /dev/null; then
    mkdir -m 700 "$work/tree/bad"$'\n'"name" "$work/tree/tab"$'\t'"name"
    mkdir -m 777 "$work/out"
    printf '[Options]\nReportFile=%s\nFLBaseDirectory=%s\nFLIncludeSubdirectories=Yes\n' \
        "$work/out/names.txt" "$work/tree" > "$work/names.ini"
    # The messages are in the user's language; the names stay escaped in each.
    for LC_ALL in C de_DE.UTF-8; do
        export LC_ALL
        setpriv --reuid=65534 --regid=65534 --clear-groups timeout 20 "$quillory" -run "$work/names.ini" \
            > /dev/null 2> "$work/err"; status=$?
        check "$LC_ALL: unreadable directories give status 1 ($status)" test "$status" -eq 1
        check "$LC_ALL: a newline in a name is escaped" \
            grep -qxF "quillory: cannot read $work/tree/bad\\nname: $(strerror EACCES)" "$work/err"
        check "$LC_ALL: a tab in a name is escaped" \
            grep -qxF "quillory: cannot read $work/tree/tab\\tname: $(strerror EACCES)" "$work/err"
        check "$LC_ALL: one line per message" test "$(wc -l < "$work/err")" -eq 2
    done
    unset LC_ALL
fi

# Time Range bounds at Berlin's daylight-saving changes of 2026.
mkdir "$work/dst"
touch -d @1792888200 "$work/dst/summer-0230.dat"   # 02:30 CEST, the first 02:30 of 25 October
touch -d @1792891800 "$work/dst/winter-0230.dat"   # 02:30 CET, the second
touch -d @1792893600 "$work/dst/after-0300.dat"    # 03:00 CET
touch -d @1792886340 "$work/dst/before-0159.dat"   # 01:59 CEST
tr_settings() {  # from, to
    printf '[Options]\nReportType=TR\nReportFile=%s\nTRBaseDirectory=%s\nTRDateFrom=%s\nTRDateTo=%s\nDateFormat=YMD\nTRSortBy=M\n' \
        "$work/tr.txt" "$work/dst" "$1" "$2" > "$work/tr.ini"
}
tr_settings 202610250200 202610250259
TZ=Europe/Berlin run "$work/tr.ini"
check "the repeated hour: the run succeeds ($status)" test "$status" -eq 0
check "both copies of 02:30 are in 02:00-02:59" \
    test "$(grep -c -e 'summer-0230.dat' -e 'winter-0230.dat' "$work/tr.txt")" -eq 2
check "and nothing outside it" bash -c "! grep -q -e after-0300 -e before-0159 '$work/tr.txt'"
tr_settings 202610250230 202610250230
TZ=Europe/Berlin run "$work/tr.ini"
check "from 02:30 to 02:30 holds both of them" \
    test "$(grep -c -e 'summer-0230.dat' -e 'winter-0230.dat' "$work/tr.txt")" -eq 2
tr_settings 202603290230 202603291200
TZ=Europe/Berlin run "$work/tr.ini"
check "a bound in the skipped hour is refused with status 2 ($status)" test "$status" -eq 2
check "naming the key and the value" grep -q "TRDateFrom, 202603290230 is a local time that does not exist" "$work/err"
tr_settings 202603280000 202603290259
TZ=Europe/Berlin run "$work/tr.ini"
check "so is an end in it ($status)" test "$status" -eq 2
check "naming it" grep -q "TRDateTo, 202603290259 is a local time that does not exist" "$work/err"

finish
