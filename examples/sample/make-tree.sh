#!/usr/bin/env bash
# Makes the small tree that the example settings files of this folder report on:
#   bash examples/sample/make-tree.sh [DIR]      (default build/sample-tree)
# Sizes and modification times are fixed, so the reports look the same on every
# machine (dates in the time zone of TZ). Large files are sparse: they take no space.
set -euo pipefail
root=${1:-build/sample-tree}
rm -rf "$root"
mkdir -p "$root"/{docs/letters,photos,video,downloads,.config}
cd "$root"

file() {  # path, size in bytes, modification time
    truncate -s "$2" "$1"
    touch -d "$3" "$1"
}
file docs/letters/to-anna.txt        1830 "2026-11-02 18:40"
file docs/letters/to-the-bank.txt    2415 "2026-11-20 09:05"
file docs/notes.txt                   912 "2026-11-27 21:12"
file docs/budget.csv                 4096 "2026-10-30 08:00"
file docs/budget.csv.bak             3980 "2026-10-12 08:00"
file docs/~notes.txt                  880 "2026-11-27 20:58"
file photos/garden.jpg            2481152 "2026-09-14 16:22"
file photos/beach.jpg             1843200 "2026-08-03 11:47"
file video/holiday.mp4           48234496 "2026-08-04 19:30"
file downloads/setup.zip          3567616 "2026-06-21 14:10"
file downloads/setup-part.tmp      524288 "2026-06-21 14:09"
file .config/settings.ini             310 "2026-11-15 10:00"
touch -d "2026-11-20 09:05" docs/letters
touch -d "2026-11-27 21:12" docs
touch -d "2026-09-14 16:22" photos
touch -d "2026-08-04 19:30" video
touch -d "2026-06-21 14:10" downloads
touch -d "2026-11-15 10:00" .config
echo "sample tree in $PWD"
