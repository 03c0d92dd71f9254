#!/usr/bin/env bash
# The Debian package of the build: lintian finds no error and no warning, and the
# package holds what Debian asks of one (copyright, changelog, compressed man page).
set -u
quillory=$1
build=$(cd "$(dirname "$quillory")" && pwd)
source "$(dirname "$0")/checks.bash"

if ! command -v lintian > /dev/null; then
    echo "FAILED - lintian is missing (scripts/install-deps.sh installs it)"
    exit 1
fi
cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" > "$work/cpack.log" 2>&1
check "cpack builds the package" test $? -eq 0
deb=$(ls "$work/package"/quillory_*.deb 2> /dev/null | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log"; finish; }

dpkg-deb -c "$deb" > "$work/contents"
for program in quillory quillory-window; do
    check "$program is in /usr/bin" grep -q "^-rwxr-xr-x .* \./usr/bin/$program\$" "$work/contents"
done
check "quillory-window's man page links to quillory's" grep -q '\./usr/share/man/man1/quillory-window\.1\.gz -> quillory\.1\.gz$' "$work/contents"
check "the man page is compressed" grep -q '\./usr/share/man/man1/quillory\.1\.gz$' "$work/contents"
check "no uncompressed man page" bash -c "! grep -q 'man1/quillory\.1$' '$work/contents'"
check "the copyright file is in place" grep -q '\./usr/share/doc/quillory/copyright$' "$work/contents"
check "the changelog is in place, compressed" grep -q '\./usr/share/doc/quillory/changelog\.gz$' "$work/contents"
dpkg-deb -f "$deb" Description > "$work/description"
for kind in "File Listing" "Directory Size" "Large Files" "Deletion Candidates" "Time Range" "Growth"; do
    check "the description names $kind" grep -q "$kind" <(tr '\n' ' ' < "$work/description" | tr -s ' ')
done
check "no description line is longer than 80 columns" test "$(awk 'length > 80' "$work/description" | wc -l)" -eq 0

# Info and pedantic notes are not asked for; errors and warnings are.
lintian --fail-on error,warning --no-tag-display-limit "$deb" > "$work/lintian" 2>&1
check "lintian reports no error and no warning" test $? -eq 0
check "not even one tag of either" bash -c "! grep -q '^[EW]: ' '$work/lintian'"
grep '^[EW]: ' "$work/lintian"
finish
