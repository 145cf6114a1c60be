#!/usr/bin/env bash
# The man page made from --help reads as one text: its DESCRIPTION opens with the page's own words,
# once, not after the one-line summary --help starts with.
#   man_page_test.sh PAGE.1.gz
set -euo pipefail
page=$1
text=$(MANWIDTH=200 man -l "$page" 2>/dev/null | sed -n '/^DESCRIPTION/,/^[A-Z]/p' | sed '1d;$d' | tr -s ' \n' ' ')
echo "DESCRIPTION:$text"
case "$text" in
  " rodedu sets up and runs the sweeps"*) echo "1 passed, 0 failed" ;;
  *) echo "the DESCRIPTION does not open with the page's own first sentence"; exit 1 ;;
esac
