#!/usr/bin/env bash
# An install into a fresh prefix lays out every file a Linux desktop expects, the
# desktop entry validates, and the man page renders without warnings.
set -u
quillory=$1
build=$(cd "$(dirname "$quillory")" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/checks.bash"
# Width and height of a PNG, from its IHDR chunk.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

prefix="$work/prefix with blank"
cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1
check "cmake --install into a temporary prefix succeeds" test $? -eq 0

check "bin/quillory is an executable" test -x "$prefix/bin/quillory"
check "bin/quillory-window, the window, beside it" test -x "$prefix/bin/quillory-window"
check "the desktop entry is installed" test -f "$prefix/share/applications/quillory.desktop"
check "the scalable icon is installed" test -f "$prefix/share/icons/hicolor/scalable/apps/quillory.svg"
for size in 16 22 24 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/quillory.png
    check "the ${size}x${size} icon is a PNG of that size" test "$(png_size "$png" 2> /dev/null)" = "${size}x${size}"
done
check "the man page is installed, compressed" test -f "$prefix/share/man/man1/quillory.1.gz"
check "the window program's man page links to it" test "$(readlink "$prefix/share/man/man1/quillory-window.1.gz")" = quillory.1.gz
check "the README is in the data directory beside bin/" cmp -s "$source_dir/README.md" "$prefix/bin/../share/quillory/README.md"
check "and the schema of JSON Lines reports" cmp -s "$source_dir/docs/quillory-report.schema.json" "$prefix/share/quillory/quillory-report.schema.json"

desktop=$prefix/share/applications/quillory.desktop
check "desktop-file-validate accepts the desktop entry" desktop-file-validate "$desktop"
check "the desktop entry starts quillory" grep -qx 'Exec=quillory %f' "$desktop"
check "the desktop entry names the installed icon" grep -qx 'Icon=quillory' "$desktop"

man_page=$prefix/share/man/man1/quillory.1.gz
MANWIDTH=80 man --warnings -l "$man_page" > "$work/man.txt" 2> "$work/man.err"
check "man -l renders the page" test $? -eq 0 -a -s "$work/man.txt"
check "man -l gives no warnings" test ! -s "$work/man.err"
[ -s "$work/man.err" ] && cat "$work/man.err"
zcat "$man_page" | groff -ww -man -z 2> "$work/groff.err"
check "groff -ww finds nothing to warn about" test ! -s "$work/groff.err"
[ -s "$work/groff.err" ] && cat "$work/groff.err"
for section in SYNOPSIS MODES OPTIONS "SETTINGS FILE" "EXIT STATUS" FILES EXAMPLES; do
    check "the man page has $section" grep -q "^$section" "$work/man.txt"
done
check "the man page names the profile file" grep -q '~/.config/Velmora/Quillory.conf' "$work/man.txt"
# Every key the settings reader knows, with its codes.
for key in ReportFile BaseDirsList DateFormat ExtendedOwnerProcessing ShowRunningTimes DontGroupByDirectory \
           ReportType BaseDirectory Notes ReportFormat ShowHidden ShowSystem ShowDirectories \
           IncludeSubdirectories OutputName OutputFileCount OutputDateModified OutputSize OutputAttributes \
           OutputDateCreated OutputDateAccessed OutputCompressedSize OutputCompressionRatio OutputOwner \
           OutputComputerName OutputPercentages OutputSequenceNo SortBy SortOrder FLFileType DSReportType \
           LFFileSize DCTmp DCTilde DCGid DCFts DCBak DCZip TRDateType TRDateFrom TRDateTo CountHardLinks \
           StayOnFileSystem; do
    # Hyphenation may split a long key at the end of a line; the source holds it whole.
    zgrep -qw "$key" "$man_page" || { echo "FAILED - the man page documents $key"; failures=$((failures + 1)); }
done

installed=$prefix/bin/quillory
env -u DISPLAY -u WAYLAND_DISPLAY "$installed" --version > "$work/version"
check "the installed quillory --version works without a display" grep -q '^quillory [0-9][0-9.]*$' "$work/version"
env -u DISPLAY -u WAYLAND_DISPLAY "$installed" --help > "$work/help"
check "--help names the run switch" grep -q -- '-run SETTINGS.ini' "$work/help"
check "--help points to the man page" grep -q 'man quillory' "$work/help"
check "--help lists the exit statuses" grep -q '^  2  ' "$work/help"

mkdir -p "$work/tree" && printf 'abc' > "$work/tree/a.txt"
printf '[Options]\nReportFile=%s\nFLBaseDirectory=%s\n' "$work/out.txt" "$work/tree" > "$work/fl.ini"
env -u DISPLAY -u WAYLAND_DISPLAY "$installed" -run "$work/fl.ini"
check "the installed program runs a batch report" test $? -eq 0 -a -s "$work/out.txt"

# Packagers stage the files with DESTDIR.
DESTDIR=$work/stage cmake --install "$build" --prefix /usr > /dev/null 2>&1
check "DESTDIR stages the files under the prefix" test -x "$work/stage/usr/bin/quillory" -a -f "$work/stage/usr/share/quillory/README.md"

finish
