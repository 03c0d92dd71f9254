#!/usr/bin/env bash
# Start-up on a broken stage: closed standard descriptors, no display, an empty
# settings path.
set -u
quillory=$1
source "$(dirname "$0")/checks.bash"

# Error messages of a run whose standard descriptors were closed go nowhere, never
# into the report file that took a closed descriptor's number.
printf '[Options]\nReportFile=%s\nFLBaseDirectory=%s\n' "$work/report.txt" "$work/missing" > "$work/s.ini"
for closed in '0<&-' '1>&-' '2>&-' '0<&- 1>&- 2>&-'; do
    rm -f "$work/report.txt"
    quiet=; [[ $closed == *'2>&-'* ]] || quiet='2> /dev/null'
    eval "\"\$quillory\" -run \"\$work/s.ini\" $closed $quiet"; status=$?
    check "$closed: the run ends with its usual status" test "$status" -eq 1
    check "$closed: the report is written" grep -q "Found no files" "$work/report.txt"
    check "$closed: no error message inside the report file" \
        bash -c "! grep -q 'quillory:' '$work/report.txt'"
done
# The message still reaches an open standard error.
"$quillory" -run "$work/s.ini" 2> "$work/err" > /dev/null
check "with stderr open the unreadable directory is named there" grep -q "quillory: cannot read $work/missing" "$work/err"

# No display: one line and status 1, not an abort inside the toolkit.
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$quillory" "$@"; }
expected="quillory: no display (DISPLAY/WAYLAND_DISPLAY unset); use -run SETTINGS for a report without a window"
for args in "" "$work/report.txt"; do
    no_display $args > "$work/out" 2> "$work/err"; status=$?
    check "no display (${args:-no file}): status 1" test "$status" -eq 1
    check "no display (${args:-no file}): exactly the message" test "$(cat "$work/err")" = "$expected"
    check "no display (${args:-no file}): nothing on stdout" test ! -s "$work/out"
done
no_display --help > /dev/null; status=$?
check "no display: --help still works" test "$status" -eq 0
DISPLAY= WAYLAND_DISPLAY= env -u QT_QPA_PLATFORM "$quillory" 2> "$work/err"; status=$?
check "empty DISPLAY and WAYLAND_DISPLAY count as none" test "$status" -eq 1 -a "$(cat "$work/err")" = "$expected"

# An empty settings path is a usage error, never the window.
for args in '-run ""' '/run ""' '-run "$work/s.ini" ""'; do
    rm -f "$work/report.txt"
    eval "no_display $args" > /dev/null 2> "$work/err"; status=$?
    check "$args: usage error" test "$status" -eq 2
    check "$args: says why" grep -q "path is empty" "$work/err"
    check "$args: no report written" test ! -e "$work/report.txt"
done
finish
