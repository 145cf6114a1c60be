#!/usr/bin/env bash
# The program run by scripts and racks: arguments it cannot serve end it with a reason and a non-zero
# code; signals end the window as File/"Exit" does; the remote port is served before any start-up
# box; a headless run writes the connection's loss and return to stderr.
#   unattended_test.sh SIM APP
set -uo pipefail
sim=$1
app=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/rodedu-unattended.XXXXXX")
pids=()
cleanup() {
  {
    for pid in "${pids[@]}"; do kill -KILL "$pid"; done
    wait
  } 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
failed=0
passed=0
check() { # NAME CONDITION-RESULT DETAIL
  if [ "$2" -eq 0 ]; then
    passed=$((passed + 1))
    echo "ok: $1"
  else
    failed=$((failed + 1))
    echo "FAILED: $1"
    [ -n "${3:-}" ] && echo "$3"
  fi
}
# Waits up to 30 s for a line matching PATTERN (grep -E) in FILE.
wait_for() {
  for _ in $(seq 600); do
    grep -qE -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}
fresh_config() {
  rm -rf "$work/config"
  export XDG_CONFIG_HOME="$work/config"
}
config_dir() { echo "$XDG_CONFIG_HOME/Zoraruva/Zirevizi"; }

setpriv --pdeathsig KILL "$sim" --noise 0 --points-per-second 0 >"$work/sim.out" 2>/dev/null &
pids+=($!)
wait_for "$work/sim.out" . || { echo "rodedu-sim did not start"; exit 1; }
pty=$(head -n1 "$work/sim.out")

# A server that holds a port, so that a second one cannot have it.
fresh_config
"$app" --headless --remote 0 >"$work/holder.out" 2>/dev/null </dev/null &
pids+=($!)
wait_for "$work/holder.out" '^[0-9]+$' || { echo "no port printed by the holder"; exit 1; }
busy=$(head -n1 "$work/holder.out")

# NAME | EXPECTED CODE | stderr pattern | arguments (split on blanks; "EMPTY" is an empty argument)
while IFS='|' read -r name code pattern args; do
  [ -z "$name" ] && continue
  argv=()
  for a in $args; do [ "$a" = EMPTY ] && argv+=("") || argv+=("$a"); done
  fresh_config
  rc=0
  timeout 30 "$app" "${argv[@]}" >"$work/out" 2>"$work/err" </dev/null || rc=$?
  ok=1
  [ "$rc" -eq "$code" ] && grep -qE -- "$pattern" "$work/err" && ok=0
  check "$name: exit $code" "$ok" "exit code $rc, stderr: $(cat "$work/err")"
done <<CASES
remote without a port number|2|--remote: .*not a port number|--headless --remote 127.0.0.1:port
remote IPv6 without brackets|2|--remote: write an IPv6 address in brackets|--headless --remote ::1:5025
remote on a foreign address|2|Cannot serve remote control on 192.0.2.1:0|--headless --remote 192.0.2.1:0
remote on a port in use|2|Cannot serve remote control on 127.0.0.1:$busy|--headless --remote 127.0.0.1:$busy
remote in use, with the window|2|Cannot serve remote control on 127.0.0.1:$busy|--port $pty --remote $busy
write-settings with an empty name|2|--write-settings needs the name|--port $pty --write-settings EMPTY
write-settings into a missing folder|1|.|--port $pty --write-settings $work/no/such/folder/s.cfg
CASES

# An IPv4 address in IPv6 form is served as that address.
fresh_config
"$app" --headless --remote "[::ffff:127.0.0.1]:0" >"$work/mapped.out" 2>"$work/mapped.err" </dev/null &
pid=$!
pids+=($pid)
ok=1
if wait_for "$work/mapped.out" '^[0-9]+$'; then
  port=$(head -n1 "$work/mapped.out")
  exec 3<>"/dev/tcp/127.0.0.1/$port" && printf '*IDN?\n' >&3 && IFS= read -r -t 10 idn <&3 && ok=0
  exec 3<&- 3>&-
fi
kill -TERM "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
check "remote on [::ffff:127.0.0.1] answers on 127.0.0.1" "$ok" "$(cat "$work/mapped.err")"

# The window: the remote port is served while the first start's box (no last-settings file yet)
# waits for its button, and each termination signal ends it as File/"Exit": last settings and view
# preferences written, exit code 0.
fresh_config
"$app" --port "$pty" --write-settings "$work/start.cfg" >/dev/null 2>&1 </dev/null
for signal in TERM INT HUP; do
  for start in "first start" "with settings"; do
    fresh_config
    args=(--remote 0)
    [ "$start" = "with settings" ] && args=("$work/start.cfg" --remote 0)
    "$app" "${args[@]}" >"$work/window.out" 2>"$work/window.err" </dev/null &
    pid=$!
    pids+=($pid)
    served=1
    wait_for "$work/window.out" '^[0-9]+$' && served=0
    [ "$signal" = TERM ] && check "window, $start: remote served before start-up ends" "$served" \
      "$(cat "$work/window.err")"
    if [ "$start" = "with settings" ]; then
      # Up and connected: a remote client gets the analyzer's answer.
      port=$(head -n1 "$work/window.out")
      exec 3<>"/dev/tcp/127.0.0.1/$port" && printf '*IDN?\n' >&3 && IFS= read -r -t 10 _ <&3
      exec 3<&- 3>&-
    fi
    kill -s "$signal" "$pid"
    rc=0
    timeout 30 tail --pid="$pid" -f /dev/null
    wait "$pid" || rc=$?
    ok=1
    [ "$rc" -eq 0 ] && [ -s "$(config_dir)/__QVlast.cfg" ] && [ -s "$(config_dir)/view.ini" ] && ok=0
    check "window, $start: SIG$signal ends it as Exit" "$ok" \
      "exit code $rc; files: $(ls "$(config_dir)" 2>&1); $(cat "$work/window.err")"
  done
done

# Headless: a lost connection and its return are written to stderr.
fresh_config
setpriv --pdeathsig KILL "$sim" --noise 0 --points-per-second 20000 --link "$work/link" \
  --hangup-after 4000 --back-after 300 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -e "$work/link" ] && break; sleep 0.05; done
"$app" --headless --port "$work/link" --remote 0 >"$work/headless.out" 2>"$work/headless.err" </dev/null &
pid=$!
pids+=($pid)
ok=1
if wait_for "$work/headless.out" '^[0-9]+$'; then
  port=$(head -n1 "$work/headless.out")
  exec 3<>"/dev/tcp/127.0.0.1/$port" && printf ':INITiate:CONTinuous ON\n' >&3
  wait_for "$work/headless.err" '^The connection to the Rodedu was lost$' &&
    wait_for "$work/headless.err" "^Reconnected to $work/link\$" && ok=0
  exec 3<&- 3>&-
fi
kill -TERM "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
check "headless: loss and reconnect on stderr" "$ok" "$(cat "$work/headless.err")"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
