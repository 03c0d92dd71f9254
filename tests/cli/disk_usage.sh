#!/usr/bin/env bash
# Space as du counts it: a file with several names (hard links) once, at the first
# name met; and, when asked, one file system only (a tmpfs mounted in the tree).
set -u
quillory=$1
source "$(dirname "$0")/checks.bash"
export XDG_STATE_HOME=$work/state

# Files of real data, so that their allocated blocks are those du reads.
data() { mkdir -p "$(dirname "$1")" && head -c "$2" /dev/urandom > "$1"; }
tree=$work/tree
data "$tree/pair/a.dat" 100000 && ln "$tree/pair/a.dat" "$tree/pair/b.dat"
data "$tree/snapshots/daily.0/shared.dat" 50000
for day in 0 1 2 3 4 5 6; do
    [ $day -gt 0 ] && mkdir -p "$tree/snapshots/daily.$day" &&
        ln "$tree/snapshots/daily.0/shared.dat" "$tree/snapshots/daily.$day/shared.dat"
    data "$tree/snapshots/daily.$day/own.txt" $((1000 * (day + 1)))
done
data "$work/outside/original.dat" 7000 && ln "$work/outside/original.dat" "$tree/inside.dat"

# du counts directories too; Quillory's sizes are those of files.
dir_bytes() { find "$1" -type d -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }
dir_blocks() { find "$1" -type d -printf '%b\n' | awk '{ s += $1 * 512 } END { print s + 0 }'; }
number() { tr -d ',.' <<< "$1"; }
# TOTAL SIZE of a Regular report.
report_total() { number "$(tr -d '\r' < "$1" | awk '/ TOTAL SIZE$/ { print $1 }')"; }
# A report's lines without their CR LF ends.
lines_of() { tr -d '\r' < "$1"; }
# FILES, SIZE and ALLOCATED of the last scan in the history.
recorded() { "$quillory" --history --file "$work/history.sqlite" | awk -v base="$2" '$NF == base { f = $(NF-3); s = $(NF-2); a = $(NF-1) } END { print (k == "files" ? f : k == "size" ? s : a) }' k="$1"; }

settings() {  # file, then KEY=VALUE lines
    local file=$1; shift
    { echo "[Options]"; printf '%s\n' "ReportType=DS" "DSBaseDirectory=$tree" "HistoryFile=$work/history.sqlite" "$@"; } > "$file"
}

settings "$work/once.ini" "ReportFile=$work/once.txt"
"$quillory" -run "$work/once.ini" 2> "$work/stderr"; status=$?
check "a Directory Size run with hard links exits 0" test "$status" -eq 0
apparent=$(( $(du -s --apparent-size -B1 "$tree" | cut -f1) - $(dir_bytes "$tree") ))
check "the total counts each file once, as du -s --apparent-size ($apparent)" test "$(report_total "$work/once.txt")" = "$apparent"
check "the header says so" grep -q '^Hard links....... Counted once' "$work/once.txt"
allocated=$(( $(du -sB1 "$tree" | cut -f1) - $(dir_blocks "$tree") ))
check "the history records the allocated space of du -sB1 ($allocated)" test "$(recorded allocated "$tree")" = "$allocated"
check "and the same size" test "$(recorded size "$tree")" = "$apparent"
check "every name still counts as a file" test "$(recorded files "$tree")" = 17

# Per directory, the first name met carries the space, as du -S attributes it.
settings "$work/detail.ini" "ReportFile=$work/detail.txt" "DSReportType=D" "DSReportFormat=T" "RecordHistory=No"
"$quillory" -run "$work/detail.ini" 2> "$work/stderr"
du -S --apparent-size -B1 "$tree" | while IFS=$'\t' read -r bytes dir; do
    echo "$dir	$((bytes - $(stat -c %s "$dir")))"
done | sort > "$work/du-dirs"
tr -d '\r' < "$work/detail.txt" | awk -F'\t' 'NR > 1 { gsub(/[,.]/, "", $2); print $1 "\t" $2 }' | sort > "$work/q-dirs"
check "each directory's size is what du -S gives it" cmp -s "$work/du-dirs" "$work/q-dirs"
cmp -s "$work/du-dirs" "$work/q-dirs" || diff "$work/du-dirs" "$work/q-dirs"

settings "$work/each.ini" "ReportFile=$work/each.txt" "CountHardLinks=Each" "RecordHistory=No"
"$quillory" -run "$work/each.ini" 2> "$work/stderr"
every=$(( $(du -sl --apparent-size -B1 "$tree" | cut -f1) - $(dir_bytes "$tree") ))
check "CountHardLinks=Each counts every name, as du -l ($every)" test "$(report_total "$work/each.txt")" = "$every"
check "and says so" grep -q '^Hard links....... Counted at each name' "$work/each.txt"

# A list report lists both names and totals the space once.
printf '[Options]\nReportType=LF\nLFBaseDirectory=%s\nLFFileSize=90000\nReportFile=%s\n' "$tree/pair" "$work/lf.txt" > "$work/lf.ini"
"$quillory" -run "$work/lf.ini" 2> "$work/stderr"
check "Large Files lists both names" test "$(grep -c '\.dat' "$work/lf.txt")" = 2
check "and totals 100,000 bytes" test "$(report_total "$work/lf.txt")" = 100000

# A tmpfs mounted below the base: entered by default, left out with StayOnFileSystem.
if [ "$(id -u)" -eq 0 ]; then
    mnt=$tree/mnt/ram
    proc=$tree/mnt/proc
    mkdir -p "$mnt" "$tree/mnt/disk" "$proc"
    if mount -t tmpfs -o size=1m quillory-test "$mnt"; then
        # A pseudo file system is never entered: the footer does not name it.
        mount -t proc quillory-proc "$proc" || proc=
        trap 'umount "$mnt"; [ -n "$proc" ] && umount "$proc"; rm -rf "$work"' EXIT
        head -c 3000 /dev/zero > "$mnt/in-ram.bin"
        settings "$work/cross.ini" "ReportFile=$work/cross.txt" "RecordHistory=No"
        "$quillory" -run "$work/cross.ini" 2> "$work/stderr"; status=$?
        check "the walk enters the tmpfs by default" test "$status" -eq 0 -a "$(report_total "$work/cross.txt")" = $((apparent + 3000))
        check "and no mount point is named" bash -c "! grep -q 'Other file systems' '$work/cross.txt'"

        settings "$work/stay.ini" "ReportFile=$work/stay.txt" "StayOnFileSystem=Yes" "RecordHistory=No"
        "$quillory" -run "$work/stay.ini" 2> "$work/stderr"; status=$?
        same=$(( $(du -sx --apparent-size -B1 "$tree" | cut -f1) -
                 $(find "$tree" \( -path "$mnt" -o -path "${proc:-/nonexistent}" \) -prune -o -type d -printf '%s\n' |
                   awk '{ s += $1 } END { print s }') ))
        check "StayOnFileSystem=Yes exits 0" test "$status" -eq 0
        check "and leaves the tmpfs out, as du -x ($same)" test "$(report_total "$work/stay.txt")" = "$same"
        lines_of "$work/stay.txt" > "$work/stay.lines"
        check "the footer counts the mount point left out" grep -qx 'Other file systems not searched: 1 mount point' "$work/stay.lines"
        check "and names it" grep -qxF "  $mnt" "$work/stay.lines"

        settings "$work/stay-tab.ini" "ReportFile=$work/stay-tab.txt" "StayOnFileSystem=Yes" "RecordHistory=No" \
            "DSReportFormat=T"
        "$quillory" -run "$work/stay-tab.ini" 2> "$work/stderr"
        check "a Tab-Delimited report keeps to its item lines" bash -c "! grep -q 'Other file systems' '$work/stay-tab.txt'"
        umount "$mnt"
        [ -n "$proc" ] && umount "$proc"
        trap 'rm -rf "$work"' EXIT
    else
        echo "skipped - tmpfs cannot be mounted here"
    fi
else
    echo "skipped - mounting a tmpfs needs root"
fi
finish
