#!/usr/bin/env bash
# CHANGELOG.md, as the package ships it, reads as a Debian changelog without a warning, and its
# newest entry is the newest release heading of the Markdown file.
set -euo pipefail
source_dir=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$source_dir/packaging/debian-changelog.py" "$source_dir/CHANGELOG.md" rodedu \
  "Rodedu <rodedu@zoraruva.com>" "$out/changelog"
version=$(dpkg-parsechangelog -l "$out/changelog" -S Version 2>"$out/warnings")
if [ -s "$out/warnings" ]; then
  cat "$out/warnings" >&2
  exit 1
fi
newest=$(sed -nE 's/^## ([^ ]+) - [0-9]{4}-[0-9]{2}-[0-9]{2}$/\1/p' "$source_dir/CHANGELOG.md" | head -n1)
[ -n "$newest" ] && [ "$version" = "$newest" ] || {
  echo "newest entry $version, newest heading in CHANGELOG.md $newest" >&2
  exit 1
}
entries=$(dpkg-parsechangelog -l "$out/changelog" --format rfc822 --all | grep -c '^Version:')
headings=$(grep -cE '^## [^ ]+ - [0-9]{4}-[0-9]{2}-[0-9]{2}$' "$source_dir/CHANGELOG.md")
[ "$entries" = "$headings" ] || { echo "$entries entries for $headings release headings" >&2; exit 1; }
