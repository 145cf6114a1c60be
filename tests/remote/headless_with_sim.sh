#!/usr/bin/env bash
# Starts rodedu-sim on a pty, then the program without a window on that port, serving remote clients
# on a port the system chooses (printed by the program). The simulator dies with the program.
#   headless_with_sim.sh SIM APP [APP ARGS...]
set -euo pipefail
sim=$1
app=$2
shift 2
out=$(mktemp "${TMPDIR:-/tmp}/rodedu-sim.XXXXXX")
setpriv --pdeathsig KILL "$sim" --noise 0 --points-per-second 0 >"$out" 2>/dev/null &
for _ in $(seq 200); do [ -s "$out" ] && break; sleep 0.05; done
pty=$(head -n1 "$out")
rm -f "$out"
[ -n "$pty" ] || { echo "rodedu-sim did not start" >&2; exit 1; }
exec "$app" --headless --port "$pty" --remote 0 "$@"
