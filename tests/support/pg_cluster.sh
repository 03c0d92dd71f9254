#!/usr/bin/env bash
# A private PostgreSQL server for the tests that use a history database: made in a
# temporary folder, listening on a Unix socket in it and on no TCP port, run by an
# unprivileged user when the tests run as root (the server refuses root), and
# removed when the command ends, whether it passed or not.
#   pg_cluster.sh COMMAND [ARGS...]   runs COMMAND with the server up; in its
#       environment QUILLORY_TEST_PGHOST is the socket folder (the superuser is
#       "postgres", trusted on that socket only) and QUILLORY_TEST_PGCTL the way
#       to call "pg_cluster.sh stop" or "pg_cluster.sh start" on it.
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "pg_cluster: PostgreSQL's initdb is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

control() {  # control stop|start FOLDER
  local dir=$2
  case $1 in
    stop) as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >>"$dir/server.log" 2>&1 ;;
    start)
      as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-k $dir -c listen_addresses= -c fsync=off -c max_connections=150" start \
        >/dev/null ;;
  esac
}

if [ "${1:-}" = stop ] || [ "${1:-}" = start ]; then
  control "$1" "$2"
  exit
fi

dir=$(mktemp -d /tmp/quillory-pg.XXXXXX)
cleanup() {
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
[ "$(id -u)" -eq 0 ] && chown nobody: "$dir"
chmod 0700 "$dir"
if ! as_owner "$bindir/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --locale=C -N >"$dir/initdb.log" 2>&1; then
  cat "$dir/initdb.log" >&2
  exit 1
fi
if ! control start "$dir"; then
  cat "$dir/server.log" >&2
  exit 1
fi
status=0
QUILLORY_TEST_PGHOST=$dir QUILLORY_TEST_PGCTL="bash $(readlink -f "$0")" "$@" || status=$?
exit "$status"
