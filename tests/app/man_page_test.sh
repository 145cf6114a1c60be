#!/usr/bin/env bash
# The man pages made from --help read as written: rodedu's DESCRIPTION opens with the page's own
# words, once, not after the one-line summary --help starts with; rodedu-rec's commands stand one
# to an item, each with its usage on a line of its own; no address of --help is split where the
# help wraps its text.
#   man_page_test.sh DOC_DIR
set -euo pipefail
doc=$1
description() { # page: the DESCRIPTION section as man lays it out
  MANWIDTH=200 man -l "$doc/$1.1.gz" 2>/dev/null | sed -n '/^DESCRIPTION/,/^[A-Z]/p' | sed '1d;$d'
}
failed=0
text=$(description rodedu | tr -s ' \n' ' ')
case "$text" in
  " rodedu sets up and runs the sweeps"*) ;;
  *) echo "rodedu: the DESCRIPTION does not open with the page's own first sentence:$text"; failed=1 ;;
esac
rec=$(description rodedu-rec)
for usage in "info REC" "failures REC" "export REC [-o FILE] [--format rtl_power|csv]" "import FILE.csv -o REC" \
  "heatmap REC -o FILE.png [--width PX]" "stats REC --max|--min|--mean -o TRACE.csv" \
  "occupancy REC --threshold DB [--channel HZ] [-o FILE.csv]"; do
  if ! grep -qxF "       $usage" <<<"$rec"; then
    echo "rodedu-rec: no item of its own for \"$usage\""
    failed=1
  fi
done
if ! MANWIDTH=80 man -l "$doc/rodedu.1.gz" 2>/dev/null | grep -qF 'postgresql://USER@HOST/DB?station=NAME'; then
  echo "rodedu: the PostgreSQL address of --record is split"
  failed=1
fi
[ "$failed" -eq 0 ] || { echo "$rec"; exit 1; }
echo "3 passed, 0 failed"
