#!/usr/bin/env bash
# The program as a scheduler sees it: arguments, exit status, stderr, report file.
set -u
quillory=$1
source "$(dirname "$0")/checks.bash"

mkdir -p "$work/tree/sub" && printf 'abc' > "$work/tree/a.txt" && printf '12345' > "$work/tree/sub/b.log"
cat > "$work/fl.ini" <<INI
[Options]
ReportFile=$work/out.txt
ReportType=FL
FLBaseDirectory=$work/tree
FLIncludeSubdirectories=Yes
INI

"$quillory" -run "$work/fl.ini" > "$work/stdout" 2> "$work/stderr"; status=$?
check "a batch run exits 0" test "$status" -eq 0
check "a batch run prints nothing" test ! -s "$work/stdout" -a ! -s "$work/stderr"
check "the report lists both files" grep -q $'         2 FILES\r$' "$work/out.txt"
check "lines end with CR LF" test "$(grep -c $'\r$' "$work/out.txt")" -eq "$(wc -l < "$work/out.txt")"

"$quillory" /run "$work/fl.ini"; check "/run works like -run" test $? -eq 0

sed -i "s#^ReportFile=.*#ReportFile=$work/missing/dir/out.txt#" "$work/fl.ini"
"$quillory" -run "$work/fl.ini" 2> "$work/stderr"; status=$?
check "an unwritable report file fails" test "$status" -ne 0
check "and says so naming the file" grep -q "missing/dir/out.txt" "$work/stderr"

env -u DISPLAY -u WAYLAND_DISPLAY "$quillory" --help > "$work/help"; status=$?
check "--help exits 0" test "$status" -eq 0
check "--help shows the run switch" grep -q -- "-run" "$work/help"
"$quillory" --version | grep -q '^quillory [0-9]'; check "--version prints the version" test $? -eq 0
"$quillory" --bogus 2> /dev/null; check "an unknown option is a usage error" test $? -eq 2

finish
