#!/usr/bin/env bash
# Report files in folders that other users can write in, sticky or not: what another
# user plants under the report file's name never receives root's report, and never
# lends the new report file its owner, group or mode.
set -u
quillory=$1
source "$(dirname "$0")/checks.bash"

if [ "$(id -u)" -ne 0 ] || ! command -v setpriv > /dev/null; then
    echo "skip - needs root and setpriv"
    finish
fi
umask 022
chmod 755 "$work"
mkdir "$work/tree"
head -c 1000 /dev/zero > "$work/tree/one.dat"
# The other user is nobody, in the group nogroup.
as_other() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
settings() {  # report file
    printf '[Options]\nReportFile=%s\nFLBaseDirectory=%s\n' "$1" "$work/tree" > "$work/s.ini"
}
run() {
    timeout 20 "$quillory" -run "$work/s.ini" > /dev/null 2> "$work/err"; status=$?
}
echo "root's own file" > "$work/victim"
chmod 600 "$work/victim"
victim_before=$(stat -c '%U:%G %a %h' "$work/victim")

# A world-writable folder without the sticky bit, and a group-writable one whose
# group the other user is in.
mkdir -m 0777 "$work/open"
mkdir "$work/group"
chgrp 65534 "$work/group"
chmod 2775 "$work/group"
for folder in open group; do
    dir="$work/$folder"

    as_other ln -s "$work/victim" "$dir/link.txt"
    settings "$dir/link.txt"; run
    check "$folder: another user's symbolic link is refused with status 2" test "$status" -eq 2
    check "$folder: and named" grep -q "$dir/link.txt: it is another user's symbolic link in a shared folder" "$work/err"
    check "$folder: the link's target is untouched" grep -qx "root's own file" "$work/victim"

    # A hard link of a file of the other user's (protected_hardlinks lets them link
    # only their own): its group and mode must not reach root's report.
    echo theirs > "$work/theirs-$folder"
    chown 65534:65534 "$work/theirs-$folder"; chmod 666 "$work/theirs-$folder"
    as_other ln "$work/theirs-$folder" "$dir/hard.txt"
    settings "$dir/hard.txt"; run
    check "$folder: another user's hard link is refused with status 2" test "$status" -eq 2
    check "$folder: and named" grep -q "$dir/hard.txt: it has more than one link" "$work/err"
    check "$folder: the linked file is untouched" grep -qx theirs "$work/theirs-$folder"

    # Root's own file with a second name is refused as well: either name may be the
    # one another user planted.
    echo "root's linked file" > "$dir/root-linked.txt"
    ln "$dir/root-linked.txt" "$work/second-name-$folder"
    settings "$dir/root-linked.txt"; run
    check "$folder: root's own file with two links is refused" test "$status" -eq 2
    check "$folder: and kept" grep -qx "root's linked file" "$work/second-name-$folder"

    # Another user's file with one link is replaced, by a file that is root's own,
    # with the mode of a new file and the folder's group where it gives its own.
    as_other bash -c "umask 0; echo theirs > '$dir/theirs.txt'"
    settings "$dir/theirs.txt"; run
    check "$folder: another user's file with one link is replaced (status $status)" test "$status" -eq 0
    check "$folder: by the report" grep -q "Quillory File Listing" "$dir/theirs.txt"
    expected_group=root; [ "$folder" = group ] && expected_group=nogroup
    check "$folder: which is root's, with a new file's mode ($(stat -c '%U:%G %a' "$dir/theirs.txt"))" \
        test "$(stat -c '%U:%G %a' "$dir/theirs.txt")" = "root:$expected_group 644"

    # Root's own file with one link keeps its group and mode.
    echo "yesterday" > "$dir/mine.txt"
    chgrp daemon "$dir/mine.txt"; chmod 640 "$dir/mine.txt"
    settings "$dir/mine.txt"; run
    check "$folder: root's own file is replaced (status $status)" test "$status" -eq 0
    check "$folder: keeping its group and mode" test "$(stat -c '%U:%G %a' "$dir/mine.txt")" = "root:daemon 640"

    # Root's own symbolic link there is followed, in place.
    echo "link target" > "$work/target-$folder"
    ln -s "$work/target-$folder" "$dir/own-link.txt"
    settings "$dir/own-link.txt"; run
    check "$folder: root's own link is followed (status $status)" grep -q "Quillory File Listing" "$work/target-$folder"
    check "$folder: and stays a link" test -L "$dir/own-link.txt"
done
check "the victim's owner, group, mode and links are as they were" \
    test "$(stat -c '%U:%G %a %h' "$work/victim")" = "$victim_before"

# A private folder (only root writes there): a report file another user owns keeps
# its owner, group and mode, as before.
mkdir -m 755 "$work/private"
echo "old" > "$work/private/users.txt"
chown 65534:65534 "$work/private/users.txt"; chmod 664 "$work/private/users.txt"
settings "$work/private/users.txt"; run
check "private folder: the report is written (status $status)" grep -q "Quillory File Listing" "$work/private/users.txt"
check "private folder: with the old file's owner, group and mode" \
    test "$(stat -c '%U:%G %a' "$work/private/users.txt")" = "nobody:nogroup 664"

finish
