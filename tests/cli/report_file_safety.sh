#!/usr/bin/env bash
# A batch run never loses or garbles a report file, and never reports success for
# a report that is not wholly on disk.
set -u
quillory=$1
source "$(dirname "$0")/checks.bash"

mkdir -p "$work/tree"
for i in $(seq 1 300); do : > "$work/tree/file-with-a-rather-long-name-$i.txt"; done
settings() {  # report file, extra lines...
    local report=$1; shift
    printf '[Options]\nReportFile=%s\nFLBaseDirectory=%s\n' "$report" "$work/tree" > "$work/s.ini"
    for line in "$@"; do echo "$line" >> "$work/s.ini"; done
}

# Another run holds the report file: this one must not touch it.
settings "$work/locked.txt"
echo "first run's report" > "$work/locked.txt"
flock "$work/locked.txt" sleep 5 &
holder=$!
sleep 0.5
"$quillory" -run "$work/s.ini" 2> "$work/err"; status=$?
check "a second run on a locked report file fails" test "$status" -ne 0
check "it says the file is in use" grep -q "in use by another run" "$work/err"
check "the first run's report is intact" grep -q "first run's report" "$work/locked.txt"
kill "$holder" 2> /dev/null; wait "$holder" 2> /dev/null

# A file-size limit: the run fails and the file keeps only whole reports.
printf '%s\n' "$work/tree" "$work/tree" "$work/tree" > "$work/dirs.lst"
settings "$work/limited.txt" "BaseDirsList=$work/dirs.lst"
"$quillory" -run "$work/s.ini" 2> /dev/null
one_report=$(( $(stat -c %s "$work/limited.txt") / 3 ))
# Room for two reports and part of the third (bash counts in KiB).
(ulimit -f $(( (one_report * 2 + 1023) / 1024 )); "$quillory" -run "$work/s.ini" 2> "$work/err"); status=$?
check "a size limit makes the run fail" test "$status" -ne 0
check "and names the reason" grep -q "File too large" "$work/err"
check "the file is cut back to two whole reports" test "$(stat -c %s "$work/limited.txt")" -eq $((one_report * 2))

# A full disk: a small file system of its own, where root may mount one.
if [ "$(id -u)" -eq 0 ] && mkdir "$work/small" && mount -t tmpfs -o size=64k tmpfs "$work/small" 2> /dev/null; then
    echo "the old report" > "$work/small/full.txt"
    settings "$work/small/full.txt" "BaseDirsList=$work/dirs.lst"
    "$quillory" -run "$work/s.ini" 2> "$work/err"; status=$?
    check "a full disk makes the run fail" test "$status" -eq 2
    check "and names the reason" grep -q "No space left on device" "$work/err"
    check "the report file holds whole reports only" test $(( $(stat -c %s "$work/small/full.txt") % one_report )) -eq 0
    umount "$work/small"
fi

# Settings files that are missing, or not text.
"$quillory" -run "$work/missing.ini" 2> "$work/err" > /dev/null; status=$?
check "a missing settings file is refused" test "$status" -eq 2
check "naming it" grep -q "cannot read settings file $work/missing.ini: No such file or directory" "$work/err"
printf '[Options]\nReportFile=%s\0\n' "$work/x.txt" > "$work/nul.ini"
"$quillory" -run "$work/nul.ini" 2> "$work/err"; status=$?
check "a settings file with NUL bytes is refused" test "$status" -ne 0 -a ! -e "$work/x.txt"
head -c 1100000 /dev/zero | tr '\0' ';' > "$work/big.ini"
"$quillory" -run "$work/big.ini" 2> /dev/null; status=$?
check "a settings file over 1 MiB is refused" test "$status" -ne 0

# A list with a byte-order mark and CR LF line ends.
printf '\xef\xbb\xbf%s\r\n' "$work/tree" > "$work/bom.lst"
settings "$work/bom.txt" "BaseDirsList=$work/bom.lst"
"$quillory" -run "$work/s.ini"; status=$?
check "a list with a byte-order mark is read" test "$status" -eq 0
check "and its directory reported" grep -q $'       300 FILES\r$' "$work/bom.txt"

finish
