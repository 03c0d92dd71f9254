#!/usr/bin/env bash
# Hosts that keep their history in one PostgreSQL database: what each records, the
# fleet listed at a glance, passwords kept out of readable files, and a server that
# is not there. Runs on a private server that tests/support/pg_cluster.sh starts.
set -u
if [ -z "${QUILLORY_TEST_PGHOST:-}" ]; then
    exec bash "$(dirname "$0")/../support/pg_cluster.sh" bash "$0" "$@"
fi
quillory=$(realpath "$1")
source "$(dirname "$0")/checks.bash"
root=$([ "$(id -u)" -eq 0 ] && echo yes || echo no)

psql -qX -h "$QUILLORY_TEST_PGHOST" -U postgres -d postgres -c "CREATE DATABASE fleet" >/dev/null
db="host=$QUILLORY_TEST_PGHOST user=postgres dbname=fleet"

# settings NAME KIND BASE KEY=VALUE...: a settings file $work/NAME.ini, mode 0600.
settings() {
    local name=$1 kind=$2 base=$3; shift 3
    { echo "[Options]"; echo "ReportType=$kind"; echo "${kind}BaseDirectory=$base"
      echo "ReportFile=$work/$name.txt"; printf '%s\n' "$@"
      printf '%s\n' "$@" | grep -q "^HistoryDatabase=" || echo "HistoryDatabase=$db"; } > "$work/$name.ini"
    chmod 600 "$work/$name.ini"
}
# run NAME [HOST]: runs it, under another host name when given (root only);
# status in $status, stderr in $work/err.
run() {
    if [ -n "${2:-}" ]; then
        unshare --uts sh -c 'hostname "$1" && exec "$2" -run "$3"' sh "$2" "$quillory" "$work/$1.ini" 2> "$work/err"
    else
        "$quillory" -run "$work/$1.ini" 2> "$work/err"
    fi
    status=$?
}
file() { mkdir -p "$(dirname "$2")" && head -c "$1" /dev/zero > "$2"; }

# --- Two hosts record Directory Size and Growth scans into one database --------
file 1000 "$work/tree/a/x"
file 2000 "$work/tree/b/y"
settings ds DS "$work/tree"
run ds
check "a Directory Size run records into the database" test "$status" -eq 0
check "  and says nothing" test ! -s "$work/err"
check "the tables were made on first use" \
    test "$(psql -qXAt -h "$QUILLORY_TEST_PGHOST" -U postgres -d fleet -c 'SELECT version FROM quillory_schema')" = 3
file 5000 "$work/tree/a/grown"
settings gr GR "$work/tree"
run gr
check "a Growth run compares with the scan in the database" test "$status" -eq 0
check "  and shows the growth" grep -q "5,000" "$work/gr.txt"
if [ "$root" = yes ]; then
    run ds other-host
    check "another host records beside it" test "$status" -eq 0
fi

settings grh GR "$work/tree" GRReportFormat=H RecordHistory=No
run grh
check "an HTML Growth page reads its chart from the database" test "$status" -eq 0
check "  a point for each of this host's scans and one for its own, none for another host's" \
    test "$(sed -n '/<figure class="chart">/,/<\/figure>/p' "$work/grh.txt" | grep -c '<circle class="size"')" -eq 3
check "  the first of them the Directory Size scan's total" \
    test "$(sed -n '/<figure class="chart">/,/<\/figure>/p' "$work/grh.txt" | grep -m1 '^Size: ')" = "Size: 3,000 bytes"

"$quillory" --history --database "$db" --hosts > "$work/hosts" 2> "$work/err"
check "--hosts lists the fleet" test "$?" -eq 0
check "  with its heading" grep -q "^HOST  *LAST SCAN  *FILES  *SIZE  *CHANGE  *BASE$" "$work/hosts"
check "  this host's last scan, 5,000 bytes more than the one before" \
    grep -Eq "^$(hostname) .* 3  +8000  +\+5000  $work/tree$" "$work/hosts"
if [ "$root" = yes ]; then
    check "  and the other host's first" grep -Eq "^other-host .* 3  +8000  +-  $work/tree$" "$work/hosts"
fi
LC_ALL=de_DE.UTF-8 "$quillory" --history --database "$db" --hosts > "$work/hosts.de" 2>&1
check "  the same in a comma-decimal locale" cmp -s "$work/hosts" "$work/hosts.de"
"$quillory" --history --database "$db" > "$work/list" 2>&1
check "--history lists every scan" test "$(grep -c "$work/tree" "$work/list")" -eq "$([ "$root" = yes ] && echo 3 || echo 2)"

# --- A run over many bases writes its small scans together -------------------------
mkdir -p "$work/many/one" "$work/many/two" "$work/many/three"
printf '%s\n' "$work/many/one" "$work/many/two" "$work/many/three" > "$work/bases.txt"
settings many DS "$work/many" "BaseDirsList=$work/bases.txt"
run many
check "a BaseDirsList run records every base" test "$status" -eq 0
check "  each as a scan of its own" \
    test "$("$quillory" --history --database "$db" --base "$work/many/two" | grep -c "$work/many/two")" -eq 1

# --- Passwords stay where others cannot read them ---------------------------------
settings secret DS "$work/tree" "HistoryDatabase=$db password=secret"
chmod 644 "$work/secret.ini"
run secret
check "a readable settings file with a password exits 2" test "$status" -eq 2
check "  and says why" grep -q "HistoryDatabase holds a password, and other users may read the file" "$work/err"
check "  and writes no report" test ! -e "$work/secret.txt"
sed -i "s|^HistoryDatabase=.*|HistoryDatabase=postgresql://postgres:secret@/fleet?host=$QUILLORY_TEST_PGHOST|" "$work/secret.ini"
run secret
check "  so is a URI with a password" test "$status" -eq 2
chmod 600 "$work/secret.ini"
run secret
check "the owner's own file may hold one" test "$status" -eq 0  # (the test server trusts its socket)
"$quillory" --history --database "$db password=secret" > /dev/null 2> "$work/err"
check "a password on the command line exits 2" test "$?" -eq 2
check "  naming ~/.pgpass" grep -q "~/.pgpass" "$work/err"
settings broken DS "$work/tree" "HistoryDatabase=host='unterminated"
run broken
check "a connection string libpq cannot read exits 2" test "$status" -eq 2

# --- A server that is not there fails the run, not the report ---------------------
$QUILLORY_TEST_PGCTL stop "$QUILLORY_TEST_PGHOST"
file 9000 "$work/tree/b/more"
run gr
check "a Growth run without its database exits 1" test "$status" -eq 1
check "  still writes its report" grep -q "(the history could not be used)" "$work/gr.txt"
check "  and says why on stderr" grep -q "^quillory: history: History database could not be reached" "$work/err"
run ds
check "a Directory Size run still writes its report" grep -q "$work/tree" "$work/ds.txt"
check "  and names the failed recording" grep -q "History database could not be reached" "$work/err"
$QUILLORY_TEST_PGCTL start "$QUILLORY_TEST_PGHOST"
check "nothing of those runs was recorded" \
    test "$(psql -qXAt -h "$QUILLORY_TEST_PGHOST" -U postgres -d fleet -c 'SELECT count(*) FROM scan')" \
         -eq "$([ "$root" = yes ] && echo 7 || echo 6)"
finish
