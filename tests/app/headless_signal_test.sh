#!/usr/bin/env bash
# The headless program against the virtual analyzer: SIGINT, SIGTERM and SIGHUP end it with exit code 0, and
# it never writes the last-settings file, nor says it will when there is none to read.
#   headless_signal_test.sh SIM APP
set -euo pipefail
sim=$1
app=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/rodedu-headless.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
setpriv --pdeathsig KILL "$sim" >"$work/sim.out" 2>/dev/null &
for _ in $(seq 200); do [ -s "$work/sim.out" ] && break; sleep 0.05; done
pty=$(head -n1 "$work/sim.out")
for signal in TERM INT HUP; do
  "$app" --headless --port "$pty" --remote 0 >"$work/out" 2>"$work/err" </dev/null &
  pid=$!
  for _ in $(seq 400); do grep -qx '[0-9]*' "$work/out" 2>/dev/null && break; sleep 0.05; done
  grep -qx '[0-9]*' "$work/out" || { echo "no remote port printed"; cat "$work/err"; exit 1; }
  kill -s "$signal" "$pid"
  rc=0
  wait "$pid" || rc=$?
  [ "$rc" -eq 0 ] || { echo "SIG$signal: exit code $rc"; cat "$work/err"; exit 1; }
  echo "SIG$signal: exit code 0"
done
missing="Error in reading configuration: The default configuration file does not exist or is incompatible."
grep -qF "$missing" "$work/err" || { echo "no word of the missing last-settings file"; cat "$work/err"; exit 1; }
if grep -qF "A new file will be written" "$work/err"; then
  echo "the headless run promised a last-settings file it never writes"
  exit 1
fi
if [ -e "$XDG_CONFIG_HOME/Zoraruva/Zirevizi/__QVlast.cfg" ]; then
  echo "the headless run wrote the last-settings file"
  exit 1
fi
echo "1 passed, 0 failed"
