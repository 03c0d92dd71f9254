#!/usr/bin/env bash
# A Growth report of the sample tree on its own: a first scan, a day's changes (the
# photos grow, a download goes, a new video arrives), and the second scan's report.
#   bash examples/sample/growth.sh [QUILLORY]     (default build/quillory)
set -uo pipefail
quillory=${1:-build/quillory}
here=$(dirname "${BASH_SOURCE[0]}")
bash "$here/make-tree.sh" > /dev/null || exit 1
rm -f build/sample-growth.sqlite build/sample-growth.sqlite-wal build/sample-growth.sqlite-shm
"$quillory" -run "$here/growth.ini" || exit
truncate -s 3145728 build/sample-tree/photos/garden.jpg
truncate -s 1048576 build/sample-tree/photos/lake.jpg
rm build/sample-tree/downloads/setup.zip
mkdir -p build/sample-tree/video/2026 && truncate -s 157286400 build/sample-tree/video/2026/new-year.mp4
"$quillory" -run "$here/growth.ini"
status=$?
echo "report in build/sample-growth.txt (exit status $status: 3 is growth past GRFailAbove)"
exit $(( status == 3 ? 0 : status ))
