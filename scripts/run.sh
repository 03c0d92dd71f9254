#!/usr/bin/env bash
# Starts Quillory. Until the window exists, and always without a display, it runs
# the bundled example batch report and shows where the report went.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
"$build/quillory" -run examples/file-listing.ini || status=$?
report="$PWD/build/example-report.txt"
echo "Report written to: $report"
head -n 25 "$report"
echo "..."
exit "${status:-0}"
