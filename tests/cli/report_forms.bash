# Sourced after checks.bash by the scripts that read one report in several forms:
# a small tree with exact sizes and times and names no form may lose (a byte that
# is not UTF-8, a name spelt like that byte escaped, a line feed), run() and the
# settings of each kind. The scripts add names of their own with mk.
tree=$work/tree
mkdir -p "$tree/sub/deep/deeper"
mk() { head -c "$2" /dev/zero > "$tree/$1"; touch -d '2026-01-02 03:04:05 UTC' "$tree/$1"; }
mk a.txt 1000
mk sub/b.log 2500
mk sub/deep/c.bin 7000
mk sub/deep/deeper/d.dat 3000
mk "sub/bad$(printf '\xff')name" 1500
mk 'sub/bad\xffname' 1600
mk "sub/line
break" 1800
mk old.tmp 50
touch -d '2020-05-06 07:08:09 UTC' "$tree/old.tmp"

# run NAME KIND FORMAT [KEY=VALUE...]: writes $work/NAME.out with the settings given.
run() {
    local name=$1 kind=$2 format=$3; shift 3
    {
        echo "[Options]"
        echo "ReportFile=$work/$name.out"
        echo "ReportType=$kind"
        [[ " $* " == *" RecordHistory="* ]] || echo "RecordHistory=No"
        echo "${kind}BaseDirectory=$tree"
        echo "${kind}ReportFormat=$format"
        for kv in "$@"; do echo "$kv"; done
    } > "$work/$name.ini"
    "$quillory" -run "$work/$name.ini" 2> "$work/$name.err"
}

# One settings line per kind, as the scripts run them.
declare -A kinds=(
    [FL]="FLIncludeSubdirectories=Yes FLOutputOwner=Yes FLOutputDateAccessed=Yes"
    [DSS]="DSReportType=S DSOutputPercentages=Yes DSOutputDateModified=Yes"
    [DSD]="DSReportType=D DSOutputCompressedSize=Yes"
    [LF]="LFFileSize=1000"
    [DC]="DCIncludeSubdirectories=Yes"
    [TR]="TRIncludeSubdirectories=Yes TRDateFrom=202601010000 TRDateTo=202601030000"
)
kindOf() { echo "${1:0:2}"; }

# growth_pair PREFIX FORMAT [KEY=VALUE...]: a first Growth scan (PREFIXGR1), then one
# after sub/deep/new.big (4000 bytes) came (PREFIXGR2, with the keys given); the
# status is the second run's.
growth_pair() {
    local prefix=$1 format=$2 status; shift 2
    run "${prefix}GR1" GR "$format" RecordHistory=Yes
    head -c 4000 /dev/zero > "$tree/sub/deep/new.big"
    run "${prefix}GR2" GR "$format" RecordHistory=Yes "$@"; status=$?
    rm "$tree/sub/deep/new.big"
    return $status
}
