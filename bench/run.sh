#!/usr/bin/env bash
# Benchmark Quillory's reports against du, find, ncdu, gdu and bare C walks (one
# thread, and one thread per core in no order) over a synthetic tree, warm cache,
# best of three runs each.
#
#   bench/run.sh [--large | --huge] [--cold]
#   bench/run.sh --threads [--large | --tiny] [--cold]
#   bench/run.sh --slow
#   bench/run.sh --peers [--large]
#   bench/run.sh --clean
#
# --large: 1,600,000 entries; --huge: 10,000,000 entries in about 35,000
# directories (built once, under /tmp; a few reports only). --cold adds a table of
# runs on a cold cache (as root: the page cache is dropped before every run).
# --threads compares instead, side by side (round after round, median of the
# rounds), each report with the default thread count against WalkThreads=1, in
# CPU (user + sys) and wall time, with the bare walk as the floor; and Directory
# Size over thread counts up to 256. --tiny runs it on a tree of 2,000,000 tiny
# directories (0 or 1 entry each; BENCH_TINY_DIRS to change). With --cold, a
# side-by-side table of Directory Size (one thread, default, 256 threads) against
# du -s with the page cache dropped before every run, CPU and wall.
# --slow mounts bench/slow_fs.c (FUSE, as root; fuse3 and libfuse3-dev are
# installed if missing) over a 30,000-entry tree, every lookup, getattr and readdir
# a millisecond late (BENCH_SLOW_DELAY_US), and compares Directory Size with the
# default threads against one thread, side by side.
# --peers times, side by side, File Listing, Directory Size detailed, Large Files
# and Time Range on one walk thread against the bare walk (CPU ratios), and File
# Listing and Directory Size with the default threads against find -printf and
# ncdu -o (wall ratios), beside the bare walk on every core in no order (the floor
# of those wall ratios).
# --clean removes every tree the benchmark built and exits.
# Environment: BENCH_BUILD (build directory, default ../build-bench beside the
# repository), BENCH_RUNS (runs per command, default 3), BENCH_TREE (tree root,
# default /tmp/quillory-bench-tree, -large or -huge), BENCH_ENTRIES (tree size,
# for a quick trial on a small tree), BENCH_FLAT_FILES (files of the one-folder
# memory row, default 1,000,000; 0 leaves the row out), BENCH_SKIP_BUILD=1 (use
# the quillory already built in BENCH_BUILD).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")
size=default
cold=0
threads=0
slow=0
peers=0
for arg in "$@"; do
  case "$arg" in
    --large) size=large ;;
    --tiny) size=tiny ;;
    --threads) threads=1 ;;
    --peers) peers=1 ;;
    --huge) size=huge ;;
    --cold) cold=1 ;;
    --slow) slow=1; size=slow ;;
    --clean)
      for t in /tmp/quillory-bench-tree /tmp/quillory-bench-tree-large /tmp/quillory-bench-tree-huge \
               /tmp/quillory-bench-flat /tmp/quillory-bench-tiny /tmp/quillory-bench-slow; do
        rm -rf "$t" "$t.building" "$t.params"
      done
      echo "removed the benchmark trees under /tmp"
      exit 0 ;;
    -h|--help) sed -n '2,30p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown argument '$arg' (try --help)" >&2; exit 2 ;;
  esac
done
if (( cold )) && [[ $(id -u) -ne 0 ]]; then
  echo "run.sh: --cold drops the page cache and needs root" >&2
  exit 2
fi
if (( slow )) && [[ $(id -u) -ne 0 ]]; then
  echo "run.sh: --slow mounts a FUSE file system and needs root" >&2
  exit 2
fi

build=${BENCH_BUILD:-$(dirname "$repo")/build-bench}
runs=${BENCH_RUNS:-3}
flat_files=${BENCH_FLAT_FILES:-1000000}
tree_args=()
case $size in
  large) tree=${BENCH_TREE:-/tmp/quillory-bench-tree-large}; tree_args=(--large) ;;
  huge) tree=${BENCH_TREE:-/tmp/quillory-bench-tree-huge}; tree_args=(--huge); flat_files=0 ;;
  tiny) tree=${BENCH_TREE:-/tmp/quillory-bench-tiny}; flat_files=0 ;;
  slow) tree=${BENCH_TREE:-/tmp/quillory-bench-slow}; tree_args=(--entries 30000); flat_files=0 ;;
  *) tree=${BENCH_TREE:-/tmp/quillory-bench-tree} ;;
esac
# The side-by-side tables use only the tree.
if (( threads || peers )); then flat_files=0; fi
if [[ -n ${BENCH_ENTRIES:-} ]]; then
  tree_args=(--entries "$BENCH_ENTRIES")
fi

work=$(mktemp -d /tmp/quillory-bench.XXXXXX)
mounted=
trap '[[ -n $mounted ]] && fusermount3 -u "$mounted"; rm -rf "$work"' EXIT
results=$work/results.tsv
cold_results=$work/cold.tsv
: >"$results"
: >"$cold_results"

step() { printf '== %s\n' "$*" >&2; }
group() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }

# --- build ------------------------------------------------------------------
step "building quillory (Release) in $build"
if [[ ${BENCH_SKIP_BUILD:-0} != 1 ]] && ! { cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release &&
       cmake --build "$build" -j2 --target quillory history_bench; } >"$work/build.log" 2>&1; then
  tail -40 "$work/build.log" >&2
  echo "run.sh: build failed" >&2
  exit 1
fi
quillory=$build/quillory
cc -O2 -o "$work/bare_walk" "$here/bare_walk.c"
cc -O2 -pthread -o "$work/bare_walk_parallel" "$here/bare_walk_parallel.c"
cores=$(nproc)

# --- tree -------------------------------------------------------------------
step "tree $tree"
if [[ $size == tiny ]]; then
  python3 "$here/make_tiny_dirs.py" "$tree" --dirs "${BENCH_TINY_DIRS:-2000000}" >&2
else
  python3 "$here/make_tree.py" "$tree" "${tree_args[@]}" >&2
fi
flat=/tmp/quillory-bench-flat
if (( flat_files > 0 )); then
  step "one folder of $flat_files files, $flat"
  python3 "$here/make_flat_dir.py" "$flat" --files "$flat_files" >&2
fi

# --- tools compared against -------------------------------------------------
ensure_tool() {
  local tool=$1
  command -v "$tool" >/dev/null 2>&1 && return 0
  if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null 2>&1; then
    step "installing $tool"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y "$tool" >"$work/apt.log" 2>&1 ||
      { apt-get update >>"$work/apt.log" 2>&1 &&
        apt-get install -y "$tool" >>"$work/apt.log" 2>&1; } || true
  fi
  if command -v "$tool" >/dev/null 2>&1; then return 0; fi
  step "$tool is not available: skipped"
  return 1
}
have_ncdu=0; ensure_tool ncdu && have_ncdu=1
have_gdu=0; ensure_tool gdu && have_gdu=1

# --- measuring --------------------------------------------------------------
# record NAME ITEMS -- CMD...: best-of-N wall time and peak RSS into results;
# with RECORD_COLD=1, on a cold cache into the cold results.
record() {
  local name=$1 items=$2; shift 3
  local line secs rss code out=$results prepare=()
  if [[ ${RECORD_COLD:-0} == 1 ]]; then
    out=$cold_results
    prepare=(--prepare 'sync; echo 3 > /proc/sys/vm/drop_caches')
  fi
  line=$(python3 "$here/measure.py" --runs "$runs" --allow-fail "${prepare[@]}" -- "$@")
  read -r secs rss code <<<"$line"
  if [[ $code != 0 ]]; then
    step "$name failed (exit $code)"
    printf '%s\tfailed\t0\t\n' "$name" >>"$out"
  else
    printf '%s\t%s\t%s\t%s\n' "$name" "$secs" "$rss" "$items" >>"$out"
  fi
}

# quillory_ini FILE KIND BASE [KEY=VALUE...]: a settings file for one report.
quillory_ini() {
  local file=$1 kind=$2 base=$3; shift 3
  {
    echo "[Options]"
    echo "ReportFile=$work/report-$kind.txt"
    echo "ReportType=$kind"
    echo "ShowRunningTimes=Yes"
    # Directory Size records its scan, as by default, but in a history of its own.
    echo "HistoryFile=$work/history.sqlite"
    echo "${kind}BaseDirectory=$base"
    local kv
    for kv in "$@"; do echo "$kind$kv"; done
  } >"$file"
}

# Items listed in a report: the count on its FILES (or, for Directory Size,
# DIRECTORIES PROCESSED) totals line; a report without totals listed none.
report_items() {
  local report=$1 label=$2 n
  n=$(tr -d '\r' <"$report" | grep -E "^ +[0-9,]+ $label\$" | tail -1 | tr -dc '0-9' || true)
  echo "${n:-0}"
}

# quillory_run NAME KIND BASE [KEY=VALUE...]; QUILLORY_WALK_THREADS passes through.
quillory_run() {
  local name=$1 kind=$2 base=$3; shift 3
  local ini=$work/$kind.ini report=$work/report-$kind.txt label=FILES
  [[ $kind == DS ]] && label="DIRECTORIES PROCESSED"
  quillory_ini "$ini" "$kind" "$base" "$@"
  # One run first to learn the item count (and to fail loudly if it fails).
  if ! "$quillory" -run "$ini" >/dev/null 2>"$work/quillory.err"; then
    cat "$work/quillory.err" >&2
    echo "run.sh: quillory $kind report failed" >&2
    exit 1
  fi
  [[ -s $report ]] || { echo "run.sh: quillory wrote no $kind report" >&2; exit 1; }
  record "$name" "$(report_items "$report" "$label")" -- "$quillory" -run "$ini"
  cp "$report" "$work/last-$kind.txt"
}

ALL=(IncludeSubdirectories=Yes ShowHidden=Yes)
EVERY_COLUMN=(OutputDateCreated=Yes OutputDateAccessed=Yes OutputCompressedSize=Yes
              OutputCompressionRatio=Yes OutputOwner=Yes OutputComputerName=Yes OutputSequenceNo=Yes)

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
step "warming the cache"
"$work/bare_walk" "$tree" >"$work/walk.txt"
find "$tree" >/dev/null
read -r entries _ apparent _ <"$work/walk.txt"

side() { python3 "$here/side_by_side.py" --rounds "$runs" "$@"; }
q() {  # q KIND THREADS [KEY=VALUE...]: the command of one report of $qbase, history off
  local kind=$1 n=$2 ini; shift 2
  ini=$work/$kind-$n-$(printf '%s' "$*" | md5sum | cut -c1-8).ini
  quillory_ini "$ini" "$kind" "${qbase:-$tree}" "$@"
  sed -i "s|^ReportFile=.*|ReportFile=$work/report-$kind-$n.txt|" "$ini"
  echo "RecordHistory=No" >>"$ini"
  if [[ $n == default ]]; then echo "$quillory -run $ini"; else echo "QUILLORY_WALK_THREADS=$n $quillory -run $ini"; fi
}
# Directory Size on a cold cache against du -s, side by side, CPU beside wall.
cold_side() {
  printf '\nDirectory Size detailed, cold cache (dropped before every run): %s, %s rounds, medians\n\n' "$tree" "$runs"
  side --prepare 'sync; echo 3 > /proc/sys/vm/drop_caches' --reference "du -s" \
       "du -s=du -s $tree" "1 thread=$(q DS 1 ReportType=D)" "default=$(q DS default ReportType=D)" \
       "256 threads=$(q DS 256 ReportType=D)" "bare walk=$work/bare_walk $tree"
}

if (( slow )); then
  step "the slow file system"
  if ! pkg-config --exists fuse3 || ! command -v fusermount3 >/dev/null; then
    step "installing fuse3 and libfuse3-dev"
    DEBIAN_FRONTEND=noninteractive apt-get install -y fuse3 libfuse3-dev >"$work/apt.log" 2>&1 ||
      { tail -5 "$work/apt.log" >&2; echo "run.sh: --slow needs fuse3 and libfuse3-dev" >&2; exit 1; }
  fi
  # shellcheck disable=SC2046
  cc -O2 -o "$work/slow_fs" "$here/slow_fs.c" $(pkg-config --cflags --libs fuse3)
  mkdir "$work/slow"
  SLOW_FS_DELAY_US=${BENCH_SLOW_DELAY_US:-1000} "$work/slow_fs" "$tree" "$work/slow" -o ro ||
    { echo "run.sh: cannot mount the slow file system (is /dev/fuse there?)" >&2; exit 1; }
  mounted=$work/slow
  qbase=$work/slow
  printf '\nSlow file system: %s through slow_fs (%s us a lookup, getattr, readdir), %s rounds, medians; load average before: %s\n\n' \
    "$tree" "${BENCH_SLOW_DELAY_US:-1000}" "$runs" "$load_before"
  side "1 thread=$(q DS 1 ReportType=D)" "default=$(q DS default ReportType=D)" \
       "64 threads=$(q DS 64 ReportType=D)" "bare walk=$work/bare_walk $qbase" \
       "bare walk, $((4 * cores)) threads, no order=$work/bare_walk_parallel $qbase $((4 * cores))"
  printf '\nload average after: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi

if (( peers )); then
  (( have_ncdu )) || { echo "run.sh: --peers needs ncdu" >&2; exit 1; }
  step "one thread against the bare walk, and the peers, side by side ($runs rounds)"
  printf '\nOne thread against the bare walk; the default against the peers: %s, %s entries, warm; %s rounds, medians; load average before: %s\n\n' \
    "$tree" "$(group "$entries")" "$runs" "$load_before"
  since=$(date -d '365 days ago' +%Y%m%d%H%M) until=$(date +%Y%m%d%H%M)
  # The walk on every core in no order is the floor of the wall ratios: no walk that
  # keeps an order, and no report, can beat it on this machine.
  floor="bare walk, $cores threads, no order"
  # shellcheck disable=SC2016
  side --reference "bare walk" \
       --ratio "File Listing, default/find" --ratio "Directory Size, default/ncdu" \
       --ratio "$floor/find" --ratio "$floor/ncdu" \
       "bare walk=$work/bare_walk $tree" \
       "$floor=$work/bare_walk_parallel $tree $cores" \
       "File Listing, 1 thread=$(q FL 1 "${ALL[@]}")" \
       "Directory Size, 1 thread=$(q DS 1 ReportType=D)" \
       "Large Files, 1 thread=$(q LF 1 FileSize=1000000 "${ALL[@]}")" \
       "Time Range, 1 thread=$(q TR 1 "${ALL[@]}" DateFrom="$since" DateTo="$until")" \
       "File Listing, default=$(q FL default "${ALL[@]}")" \
       "Directory Size, default=$(q DS default ReportType=D)" \
       "find=find $tree -printf '%s %p\n'" \
       "ncdu=ncdu -0 -o /dev/null $tree"
  printf '\nTargets: File Listing, 1 thread, CPU <= 1.3 x the bare walk; Directory Size, Large Files, Time Range <= 1.15 x;\n'
  printf 'File Listing, default, wall <= 0.8 x find; Directory Size, default, wall <= 0.7 x ncdu.\n'
  printf '\nload average after: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi

if (( threads )); then
  step "threads against one, side by side ($runs rounds)"
  printf '\nThreads against one: %s, %s entries, warm; %s rounds, medians; load average before: %s\n' \
    "$tree" "$(group "$entries")" "$runs" "$load_before"
  kinds=("File Listing|FL|${ALL[*]}" "Directory Size detailed|DS|ReportType=D"
         "Directory Size summary|DS|ReportType=S" "Large Files 1 MB|LF|FileSize=1000000 ${ALL[*]}"
         "Deletion Candidates|DC|${ALL[*]}"
         "Time Range 365 d|TR|${ALL[*]} DateFrom=$(date -d '365 days ago' +%Y%m%d%H%M) DateTo=$(date +%Y%m%d%H%M)")
  counts=(1 2 4 16 64 256)
  # Two million directories take minutes a run: the one report and the extremes.
  if [[ $size == tiny ]]; then
    kinds=("Directory Size detailed|DS|ReportType=D")
    counts=(1 64 256)
  fi
  for k in "${kinds[@]}"; do
    IFS='|' read -r title kind keys <<<"$k"
    printf '\n%s\n\n' "$title"
    # shellcheck disable=SC2086
    side "1 thread=$(q "$kind" 1 $keys)" "default=$(q "$kind" default $keys)" \
         "bare walk (floor)=$work/bare_walk $tree"
  done
  printf '\nDirectory Size detailed over thread counts\n\n'
  commands=()
  for n in "${counts[@]}"; do commands+=("$n threads=$(q DS "$n" ReportType=D)"); done
  side "${commands[@]}"
  (( cold )) && cold_side
  printf '\nload average after: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi

step "measuring ($runs runs each)"
mkdir "$work/empty"
quillory_run "quillory empty dir (baseline)" FL "$work/empty" "${ALL[@]}"
quillory_run "quillory File Listing" FL "$tree" "${ALL[@]}"
searched=$(tr -d '\r' <"$work/last-FL.txt" |
           grep -E '^[0-9,]+ Files and Directories Searched$' | tr -dc '0-9' || true)
quillory_run "quillory Directory Size (D)" DS "$tree" ReportType=D
if [[ $size != huge ]]; then
  QUILLORY_WALK_THREADS=1 quillory_run "quillory Directory Size (D), 1 thread" DS "$tree" ReportType=D
  quillory_run "quillory Directory Size (S)" DS "$tree" ReportType=S
  # The forms for programs, beside the Regular Directory Size (D) above.
  quillory_run "quillory Directory Size (D), JSON Lines" DS "$tree" ReportType=D ReportFormat=J
  quillory_run "quillory Directory Size (D), Prometheus" DS "$tree" ReportType=D ReportFormat=P
  quillory_run "quillory ncdu export" DS "$tree" ReportFormat=N
fi
quillory_run "quillory Large Files 1 MB" LF "$tree" FileSize=1000000 "${ALL[@]}"
quillory_run "quillory Large Files 4 GB" LF "$tree" FileSize=4294967296 "${ALL[@]}"
if [[ $size != huge ]]; then
  quillory_run "quillory Deletion Candidates" DC "$tree" "${ALL[@]}"
  quillory_run "quillory Time Range 365 d" TR "$tree" "${ALL[@]}" \
    "DateFrom=$(date -d '365 days ago' +%Y%m%d%H%M)" "DateTo=$(date +%Y%m%d%H%M)"
fi
if (( flat_files > 0 )); then
  find "$flat" >/dev/null
  quillory_run "quillory File Listing, one folder, every column" FL "$flat" "${ALL[@]}" "${EVERY_COLUMN[@]}"
fi
record "du -a" "" -- du -a "$tree"
if [[ $size != huge ]]; then
  record "find -printf + sort" "" -- bash -o pipefail -c \
    'find "$1" -printf "%TY-%Tm-%Td %TH:%TM %s %p\n" | sort' _ "$tree"
fi
if (( have_ncdu )); then
  record "ncdu -o" "" -- ncdu -0 -o /dev/null "$tree"
fi
if (( have_gdu )) && [[ $size != huge ]]; then
  record "gdu -n" "" -- gdu -n -p "$tree"
fi
record "bare_walk (floor)" "" -- "$work/bare_walk" "$tree"
record "bare_walk, $cores threads, no order" "" -- "$work/bare_walk_parallel" "$tree" "$cores"

if (( cold )); then
  step "measuring on a cold cache ($runs runs each)"
  export RECORD_COLD=1
  quillory_run "quillory empty dir (baseline)" FL "$work/empty" "${ALL[@]}"
  quillory_run "quillory File Listing" FL "$tree" "${ALL[@]}"
  quillory_run "quillory Directory Size (D)" DS "$tree" ReportType=D
  QUILLORY_WALK_THREADS=1 quillory_run "quillory Directory Size (D), 1 thread" DS "$tree" ReportType=D
  quillory_run "quillory Large Files 1 MB" LF "$tree" FileSize=1000000 "${ALL[@]}"
  record "du -s" "" -- du -s "$tree"
  record "du -a" "" -- du -a "$tree"
  if (( have_ncdu )); then
    record "ncdu -o" "" -- ncdu -0 -o /dev/null "$tree"
  fi
  record "bare_walk (floor)" "" -- "$work/bare_walk" "$tree"
  record "bare_walk, $((4 * cores)) threads, no order" "" -- "$work/bare_walk_parallel" "$tree" "$((4 * cores))"
  unset RECORD_COLD
  cold_side >"$work/cold_side.md"
fi

# --- table ------------------------------------------------------------------
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//' || true)
fs=$(findmnt -no FSTYPE -T "$tree" 2>/dev/null || stat -f -c %T "$tree" 2>/dev/null || echo '?')
printf '\nQuillory benchmark, %s\n' "$(date '+%Y-%m-%d %H:%M %Z')"
printf 'Machine: %s cores, %s, %s GiB RAM, Linux %s, tree on %s\n' \
  "$(nproc)" "${cpu:-unknown CPU}" \
  "$(awk '/MemTotal/ {printf "%.0f", $2/1048576}' /proc/meminfo)" \
  "$(uname -r)" "$fs"
printf 'Tree: %s, %s entries (%s searched by quillory), %s bytes apparent\n' \
  "$tree" "$(group "$entries")" "$(group "${searched:-0}")" "$(group "$apparent")"
printf 'Warm cache, best of %s runs; peak RSS from wait4; load average before: %s, after: %s.\n' \
  "$runs" "$load_before" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'Walk threads: %s (QUILLORY_WALK_THREADS; 0 or unset: four per core).\n\n' "${QUILLORY_WALK_THREADS:-0}"

table() {
python3 - "$1" "$2" <<'EOF'
import sys

rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1], encoding="utf-8")]
reference = sys.argv[2]
by_name = {r[0]: r for r in rows}

def secs(name):
    r = by_name.get(name)
    return float(r[1]) if r and r[1] != "failed" else None

ref, floor = secs(reference), secs("bare_walk (floor)")
base = by_name.get("quillory empty dir (baseline)")
base_kib = int(base[2]) if base and base[1] != "failed" else None

print(f"| command | seconds | x {reference} | x floor | peak RSS MiB | items | bytes/item |")
print("|---|---:|---:|---:|---:|---:|---:|")
for name, s, rss, items in rows:
    if s == "failed":
        print(f"| {name} | failed | | | | | |")
        continue
    t, kib = float(s), int(rss)
    ratio_ref = f"{t / ref:.2f}" if ref else "-"
    ratio_floor = f"{t / floor:.2f}" if floor else "-"
    per_item = "-"
    if items and int(items) > 0 and base_kib is not None and name != base[0]:
        per_item = f"{(kib - base_kib) * 1024 / int(items):,.0f}"
    shown_items = f"{int(items):,}" if items else "-"
    print(f"| {name} | {t:.3f} | {ratio_ref} | {ratio_floor} | {kib / 1024:.1f} "
          f"| {shown_items} | {per_item} |")
EOF
}

table "$results" "du -a"
if (( cold )); then
  printf '\nCold cache (page cache dropped before every run), best of %s runs:\n\n' "$runs"
  table "$cold_results" "du -s"
  cat "$work/cold_side.md"
fi

# What recording a scan in the history adds to a Directory Size run of the default
# tree: as many directories (30,000) and 5,000 large files.
printf '\n'
"$build/history_bench" --folder "$work" --runs "$runs"

# The same recording into PostgreSQL beside SQLite, on a private server on a Unix
# socket that tests/support/pg_cluster.sh starts and removes.
printf '\n'
bash "$here/../tests/support/pg_cluster.sh" bash -c '
  psql -qX -h "$QUILLORY_TEST_PGHOST" -U postgres -d postgres -c "CREATE DATABASE bench" >/dev/null &&
  "$0" --folder "$1" --runs "$2" --directories 30000 --large-files 5000 \
       --database "host=$QUILLORY_TEST_PGHOST user=postgres dbname=bench"' "$build/history_bench" "$work" "$runs" |
  sed -n "/SQLite and PostgreSQL/,\$p"

# What recording adds to a Directory Size run over a list of 10,000 small bases.
printf '\n'
python3 "$here/history_list.py" "$quillory" --runs "$runs" --folder "$work"
