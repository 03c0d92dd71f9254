#!/usr/bin/env bash
# The report forms for programs, read by the programs they are for: JSON Lines by
# python3-jsonschema against docs/quillory-report.schema.json and by jq, Prometheus
# metrics by promtool, the ncdu export by ncdu itself. Then the same figures in
# every form: Regular, Tab-Delimited, JSON Lines, Prometheus and ncdu.
set -u
quillory=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.bash"
schema=$here/../../docs/quillory-report.schema.json
export XDG_STATE_HOME=$work/state TZ=UTC
for tool in jq promtool ncdu; do
    command -v "$tool" > /dev/null || { echo "FAILED - $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

source "$here/report_forms.bash"
# And a quote and a backslash.
mk 'sub/q"uo\te' 1700

# --- JSON Lines ---------------------------------------------------------------
for k in FL DSS DSD LF DC TR; do
    # shellcheck disable=SC2086
    run "j$k" "$(kindOf $k)" J ${kinds[$k]}
    check "$k: the JSON Lines run exits 0" test $? -eq 0
done
# Growth: a first scan with nothing to compare, then one that grew.
growth_pair j J GROwnerTotals=Yes
check "GR: both runs exit 0" test $? -eq 0
check "every line of every kind is valid against the schema (python3-jsonschema)" \
    /usr/bin/python3 "$here/validate_jsonl.py" "$schema" "$work"/j*.out
check "a report is its report object, its items, then its totals" \
    test "$(jq -r .record "$work/jFL.out" | uniq -c | awk '{print $2 $1}' | tr '\n' ' ')" = "report1 item9 totals1 "
check "jq adds the item sizes up to the totals" \
    test "$(jq -s '[.[] | select(.record == "item") | .size] | add' "$work/jFL.out")" = \
         "$(jq 'select(.record == "totals") | .size' "$work/jFL.out")"
check "a name that is not UTF-8 comes back byte for byte from name_bytes" \
    cmp <(jq -rj 'select(.name_bytes) | .name_bytes' "$work/jFL.out" | base64 -d) <(printf 'bad\xffname')
check "and its path from path_bytes" \
    cmp <(jq -rj 'select(.path_bytes) | .path_bytes' "$work/jFL.out" | base64 -d) <(printf '%s/sub/bad\xffname' "$tree")
check "quotes, backslashes and line feeds come back as they are" \
    test "$(jq -r 'select(.name == "q\"uo\\te" or .name == "line\nbreak") | .size' "$work/jFL.out" | sort | tr '\n' ' ')" = "1700 1800 "
check "times are ISO 8601 with their offset and epoch seconds" \
    test "$(jq -r 'select(.name == "a.txt") | "\(.modified) \(.modified_epoch)"' "$work/jFL.out")" = "2026-01-02T03:04:05+00:00 1767323045"
check "the Time Range bounds are in the report object" \
    test "$(jq -r 'select(.record == "report") | .options.from' "$work/jTR.out")" = "2026-01-01T00:00:00+00:00"
check "Deletion Candidates lists the old tmp file" \
    test "$(jq -r 'select(.record == "item") | .name' "$work/jDC.out")" = "old.tmp"
check "a complete run says so" test "$(jq 'select(.record == "totals") | .complete' "$work/jDSS.out")" = true
check "the first Growth scan has no items and says it compared nothing" \
    test "$(jq -c 'if .record == "report" then .options.has_earlier else .items end' "$work/jGR1.out" | tr '\n' ' ')" = "false 0 "
# Each directory's figure is its subtree's: the base and sub grew with sub/deep.
check "Growth lists the directories that grew and the owner, with their changes" \
    test "$(jq -r 'select(.record == "item") | "\(.type) \(.path // "-") \(.change) \(.files_change)"' "$work/jGR2.out" | tr '\n' ' ')" = \
         "directory  4000 1 directory sub 4000 1 directory sub/deep 4000 1 owner - 4000 1 "
# Numbers never take the locale's decimal comma.
LC_ALL=de_DE.UTF-8 run jDSde DS J DSOutputPercentages=Yes
check "de_DE.UTF-8: percentages keep their decimal point (jq reads them as numbers)" \
    test "$(jq -r 'select(.record == "item" and .depth == 1) | .size_percent | type' "$work/jDSde.out")" = number
check "de_DE.UTF-8: and the lines stay valid" /usr/bin/python3 "$here/validate_jsonl.py" "$schema" "$work/jDSde.out"
printf '%s\n' "$tree" "$tree/sub" > "$work/bases.txt"
run jList DS J "BaseDirsList=$work/bases.txt"
check "a BaseDirsList run writes one report object per base" \
    test "$(jq -r 'select(.record == "report") | .base' "$work/jList.out" | wc -l)" -eq 2

# --- Prometheus ---------------------------------------------------------------
run pDS DS P DSReportType=D DSMetricsDepth=1
check "DS: the metrics run exits 0" test $? -eq 0
check "promtool check metrics finds no problem in Directory Size metrics" sh -c "promtool check metrics < '$work/pDS.out'"
check "DSMetricsDepth=1 leaves out the directories below depth 1" \
    test "$(grep -c '^quillory_directory_size_bytes' "$work/pDS.out")" -eq 2
run pDS2 DS P DSReportType=D
check "the default depth of 2 takes one level more" \
    test "$(grep -c '^quillory_directory_size_bytes' "$work/pDS2.out")" -eq 3
check "every series names host and base" \
    sh -c "grep '^quillory_directory_files{host=\"[^\"]*\",base=\"$tree\",path=\"$tree/sub\"} 5\$' '$work/pDS2.out' > /dev/null"
check "metrics end their lines with LF alone" sh -c "! grep -q \$'\\r' '$work/pDS2.out'"
LC_ALL=de_DE.UTF-8 run pDSde DS P DSReportType=D DSOutputPercentages=Yes
check "de_DE.UTF-8: the metrics are the same, and promtool takes them" \
    bash -c "promtool check metrics < '$work/pDSde.out' && diff <(grep -v timestamp '$work/pDS2.out') <(grep -v timestamp '$work/pDSde.out')"
run pLF LF P LFFileSize=1000
check "promtool check metrics finds no problem in Large Files metrics, whatever the names" \
    sh -c "promtool check metrics < '$work/pLF.out'"
check "the name that is not UTF-8 and the name spelt like it are two series" \
    test "$(grep -c '^quillory_large_file_size_bytes{.*bad.*xffname' "$work/pLF.out")" -eq 2
check "a quote and a line feed are escaped in the label" \
    sh -c "grep -qF 'path=\"$tree/sub/q\\\"uo\\\\\\\\te\"' '$work/pLF.out' && grep -qF 'line\\nbreak' '$work/pLF.out'"
growth_pair p P
check "promtool check metrics finds no problem in Growth metrics" sh -c "promtool check metrics < '$work/pGR2.out'"
check "quillory_growth_total_bytes carries the change" grep -q '^quillory_growth_total_bytes{.*} 4000$' "$work/pGR2.out"
inode=$(stat -c %i "$work/pDS2.out")
run pDS2 DS P DSReportType=D
check "a metrics file is replaced by rename, never rewritten in place" test "$(stat -c %i "$work/pDS2.out")" != "$inode"
echo before > "$work/pFL.out"
run pFL FL P
check "a kind without metrics is refused with status 2" test $? -eq 2
check "and says why" grep -q "cannot write a File Listing report as ReportFormat=P" "$work/pFL.err"
check "and leaves the report file alone" test "$(cat "$work/pFL.out")" = before
run pList DS P "BaseDirsList=$work/bases.txt"
check "metrics of several bases in one file are refused (the file would be invalid)" test $? -eq 2

# --- ncdu export --------------------------------------------------------------
"$quillory" --export-ncdu "$tree" "$work/export.json" 2> "$work/export.err"
check "--export-ncdu exits 0" test $? -eq 0
ncdu -f "$work/export.json" -o "$work/again.json" 2> "$work/ncdu.err"
check "ncdu loads the export and exports it again" test $? -eq 0 -a -s "$work/again.json"
# Files are the objects after the first element of each directory's array.
ncduFiles='def files: if type == "array" then (.[1:][] | files) else . end; [.[3] | files]'
check "ncdu's totals are ours: files, bytes and allocated bytes" \
    test "$(jq -c "$ncduFiles | [length, (map(.asize) | add), (map(.dsize) | add)]" "$work/again.json")" = \
         "$(jq -c "$ncduFiles | [length, (map(.asize) | add), (map(.dsize) | add)]" "$work/export.json")"
check "the name that is not UTF-8 survives ncdu's round trip" grep -q "bad$(printf '\xff')name" "$work/again.json"
run nDS DS N
check "ReportFormat=N writes the same export" \
    test "$(jq -c "$ncduFiles | map(.asize) | add" "$work/nDS.out")" = "$(jq -c "$ncduFiles | map(.asize) | add" "$work/export.json")"
"$quillory" --export-ncdu "$tree" 2> /dev/null
check "--export-ncdu without a file is a usage error" test $? -eq 2
# Two names of one file: marked as a hard link, so that ncdu counts its inode once.
mkdir -p "$work/linked/a" "$work/linked/b"
head -c 8192 /dev/urandom > "$work/linked/a/one"
ln "$work/linked/a/one" "$work/linked/b/two"
"$quillory" --export-ncdu "$work/linked" "$work/linked.json" 2> /dev/null
check "both names carry hlnkc and the same inode" \
    test "$(jq -c '[.. | objects | select(.hlnkc) | .ino] | [length, (unique | length)]' "$work/linked.json")" = "[2,1]"
ncdu -f "$work/linked.json" -o "$work/linked-again.json" 2> /dev/null
check "and ncdu keeps them as hard links" test "$(jq '[.. | objects | select(.hlnkc)] | length' "$work/linked-again.json")" = 2

# --- The same figures in every form -------------------------------------------
# tabColumn FILE TITLE: the column's cells, digits only.
tabColumn() { tr -d '\r' < "$1" | awk -F'\t' -v t="$2" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == t) c = i; next }
                                                        c { v = $c; gsub(/[^0-9-]/, "", v); print v }'; }
jsonItems() { jq -r "select(.record == \"item\") | $2" "$1"; }
# regularTotal FILE LABEL: the number of the totals line with LABEL.
regularTotal() { tr -d '\r' < "$1" | awk -v l="$2" '$0 ~ " " l "$" { v = $1; gsub(/[^0-9-]/, "", v); print v }'; }
for locale in C de_DE.UTF-8; do
    for k in FL DSD LF DC TR; do
        kind=$(kindOf $k)
        # shellcheck disable=SC2086
        LC_ALL=$locale run "r$k" "$kind" R ${kinds[$k]}
        # shellcheck disable=SC2086
        LC_ALL=$locale run "t$k" "$kind" T ${kinds[$k]}
        size=Size files=
        [ "$kind" = DS ] && size="Total Size" files=Files
        check "$locale $k: Tab-Delimited and JSON Lines give every item the same size" \
            cmp -s <(tabColumn "$work/t$k.out" "$size") <(jsonItems "$work/j$k.out" .size)
        [ -n "$files" ] && check "$locale $k: and the same file counts" \
            cmp -s <(tabColumn "$work/t$k.out" Files) <(jsonItems "$work/j$k.out" .files)
        check "$locale $k: Regular and JSON Lines give the same total size" \
            test "$(regularTotal "$work/r$k.out" "TOTAL SIZE")" = "$(jq 'select(.record == "totals") | .size' "$work/j$k.out")"
    done
    check "$locale DS: the directories processed are the items" \
        test "$(regularTotal "$work/rDSD.out" "DIRECTORIES PROCESSED")" = "$(jq 'select(.record == "totals") | .items' "$work/jDSD.out")"
done
check "Prometheus gives each directory the size JSON Lines gives it" \
    cmp -s <(grep '^quillory_directory_size_bytes' "$work/pDS2.out" | awk '{print $NF}') \
           <(jq -r 'select(.record == "item" and .depth <= 2) | .size' "$work/jDSD.out")
check "Prometheus gives each large file the size JSON Lines gives it" \
    cmp -s <(grep '^quillory_large_file_size_bytes' "$work/pLF.out" | awk '{print $NF}') <(jsonItems "$work/jLF.out" .size)
check "the ncdu export holds the files and bytes that Directory Size counts" \
    test "$(jq -c "$ncduFiles | [length, (map(.asize) | add)]" "$work/export.json")" = \
         "$(jq -c 'select(.record == "totals") | [.files, .size]' "$work/jDSD.out")"
# Growth: three runs that record nothing compare the same tree with the same scan.
head -c 6000 /dev/zero > "$tree/sub/new2.big"
for f in R T J; do run "x$f" GR $f GROwnerTotals=Yes; done
# A spreadsheet gets the totals as a last line; JSON Lines as its totals record.
grep -v $'^Total\t' "$work/xT.out" > "$work/xT.items"
check "Growth: Tab-Delimited and JSON Lines give every line the same change" \
    cmp -s <(tabColumn "$work/xT.items" Change) <(jsonItems "$work/xJ.out" .change)
check "Growth: and the same files change" \
    cmp -s <(tabColumn "$work/xT.items" "Files Change") <(jsonItems "$work/xJ.out" '.files_change // ""')
check "Growth: Regular and JSON Lines give the same total change" \
    test "$(regularTotal "$work/xR.out" "TOTAL CHANGE")" = "$(jq 'select(.record == "totals") | .change' "$work/xJ.out")"
# Since the last recorded scan new.big (4000) went and new2.big (6000) came.
check "Growth: the change is the one made" test "$(jq 'select(.record == "totals") | .change' "$work/xJ.out")" = 2000
finish
