#!/usr/bin/env bash
# Starts Quillory: the window when there is a display, otherwise the bundled example
# batch report, showing where the report went.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/quillory"
fi
"$build/quillory" -run examples/file-listing.ini || status=$?
report="$PWD/build/example-report.txt"
echo "Report written to: $report"
head -n 25 "$report"
echo "..."
exit "${status:-0}"
