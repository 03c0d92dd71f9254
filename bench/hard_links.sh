#!/usr/bin/env bash
# What counting hard links once costs: CPU (user + sys), wall time and peak RSS of
# Directory Size (detailed) and File Listing runs, side by side in one run, on
# the benchmark tree and on a tree of seven hard-linked snapshots (cp -al).
#
#   bench/hard_links.sh QUILLORY [BEFORE_QUILLORY]
#
# QUILLORY is run with CountHardLinks=Once (the default), =Each, and
# StayOnFileSystem=Yes; BEFORE_QUILLORY, when given, is another build (one without
# these keys) run on the same settings. Runs alternate between the programs, warm
# cache, BENCH_RUNS each (default 5); the table gives the median of each column.
# Environment: BENCH_TREE (default /tmp/quillory-bench-tree, made by
# bench/make_tree.py), BENCH_SNAPSHOT_FILES (files per snapshot, default 50,000).
set -euo pipefail

after=$1
before=${2:-}
runs=${BENCH_RUNS:-5}
tree=${BENCH_TREE:-/tmp/quillory-bench-tree}
snapshot_files=${BENCH_SNAPSHOT_FILES:-50000}
snapshots=/tmp/quillory-bench-snapshots-$snapshot_files
[[ -d $tree ]] || { echo "hard_links.sh: no tree at $tree (bench/make_tree.py makes it)" >&2; exit 2; }

work=$(mktemp -d /tmp/quillory-bench-links.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Seven daily folders sharing every file: the shape of rsnapshot and cp -al backups.
if [[ ! -f $snapshots/.complete ]]; then
  rm -rf "$snapshots"
  python3 - "$snapshots/daily.0" "$snapshot_files" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    d = os.path.join(root, "d%03d" % (i // 100))
    if i % 100 == 0:
        os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "f%05d.dat" % i), "wb") as f:
        f.truncate(1000 + i)
PY
  for day in 1 2 3 4 5 6; do cp -al "$snapshots/daily.0" "$snapshots/daily.$day"; done
  touch "$snapshots/.complete"
fi

settings() {  # name, base, kind lines...
  local file=$work/$1.ini base=$2; shift 2
  { echo "[Options]"; echo "ReportFile=$work/$RANDOM.txt"; echo "RecordHistory=No"
    printf '%s\n' "$@" | sed "s|@BASE@|$base|"; } > "$file"
  echo "$file"
}
ds=(ReportType=DS DSBaseDirectory=@BASE@ DSReportType=D)
fl=(ReportType=FL FLBaseDirectory=@BASE@ FLIncludeSubdirectories=Yes FLShowHidden=Yes)

# One run: "wall user+sys rssKiB".
measure() {
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" > /dev/null 2>&1 || true
  awk '{ printf "%.3f %.3f %d\n", $1, $2 + $3, $4 }' "$work/time"
}

rows=()
for base in "$tree" "$snapshots"; do
  for kind in ds fl; do
    declare -n lines=$kind
    name=$(basename "$base")/$kind
    variants=("after Once|$after|$(settings a "$base" "${lines[@]}")"
              "after Each|$after|$(settings e "$base" "${lines[@]}" CountHardLinks=Each)"
              "after StayOnFileSystem|$after|$(settings s "$base" "${lines[@]}" StayOnFileSystem=Yes)")
    [[ -n $before ]] && variants=("before|$before|$(settings b "$base" "${lines[@]}")" "${variants[@]}")
    declare -A results=()
    for ((r = 0; r < runs; ++r)); do
      for v in "${variants[@]}"; do
        IFS='|' read -r label program ini <<< "$v"
        results[$label]+="$(measure "$program" -run "$ini")"$'\n'
      done
    done
    for v in "${variants[@]}"; do
      IFS='|' read -r label _ _ <<< "$v"
      median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
      wall=$(cut -d' ' -f1 <<< "${results[$label]}" | sed '/^$/d' | median)
      cpu=$(cut -d' ' -f2 <<< "${results[$label]}" | sed '/^$/d' | median)
      rss=$(cut -d' ' -f3 <<< "${results[$label]}" | sed '/^$/d' | median)
      rows+=("| $name | $label | $wall | $cpu | $(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }') |")
    done
    unset results
  done
done
echo "| tree/report | program | wall s | CPU s (user+sys) | peak RSS MiB |"
echo "|---|---|---:|---:|---:|"
printf '%s\n' "${rows[@]}"
