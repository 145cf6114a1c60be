#!/usr/bin/env bash
# A PostgreSQL server of its own for the recording tests, in a temporary folder on a free port.
#   pg_server.sh setup STATE     initdb, start, create the database; STATE gets what the tests need
#   pg_server.sh pause STATE     stop the server, keeping its data
#   pg_server.sh resume STATE    start it again on the same port
#   pg_server.sh teardown STATE  stop it and remove its folder
# Without the server's programs, setup writes "missing=..." into STATE and the tests skip.
set -euo pipefail
action=$1
state=$2

run() {
  if [ "$(id -u)" -eq 0 ]; then
    # The server refuses to run as root.
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

value() { sed -n "s/^$1=//p" "$state"; }

case "$action" in
setup)
  bin=""
  if command -v pg_config >/dev/null 2>&1 && [ -x "$(pg_config --bindir)/initdb" ]; then
    bin=$(pg_config --bindir)
  fi
  if [ -z "$bin" ]; then
    bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1 || true)
  fi
  if [ -z "$bin" ] || [ ! -x "$bin/initdb" ] || [ ! -x "$bin/pg_ctl" ]; then
    echo "missing=PostgreSQL server programs (initdb, pg_ctl; Debian package postgresql)" >"$state"
    echo "pg_server.sh: no PostgreSQL server programs; the PostgreSQL tests will skip"
    exit 0
  fi
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "missing=a postgres user to run the server as (running as root)" >"$state"
    exit 0
  fi
  dir=$(mktemp -d /tmp/rodedu-pg.XXXXXX)
  chmod 755 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  run "$bin/initdb" -D "$dir/data" -U rodedu --auth=trust -E UTF8 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log"; exit 1; }
  printf 'bin=%s\ndir=%s\nport=%s\nurl=postgresql://rodedu@127.0.0.1:%s/survey\n' "$bin" "$dir" "$port" "$port" >"$state"
  "$0" resume "$state"
  run "$bin/createdb" -h 127.0.0.1 -p "$port" -U rodedu survey
  ;;
pause)
  grep -q '^missing=' "$state" && exit 0
  run "$(value bin)/pg_ctl" -D "$(value dir)/data" -m fast -w stop >/dev/null
  ;;
resume)
  dir=$(value dir)
  run "$(value bin)/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-p $(value port) -k $dir -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
  ;;
teardown)
  [ -f "$state" ] || exit 0
  if ! grep -q '^missing=' "$state"; then
    run "$(value bin)/pg_ctl" -D "$(value dir)/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$(value dir)"
  fi
  rm -f "$state"
  ;;
*)
  echo "usage: pg_server.sh setup|pause|resume|teardown STATE" >&2
  exit 2
  ;;
esac
