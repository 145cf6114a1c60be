#!/usr/bin/env python3
"""Writes CHANGELOG.md in the format Debian reads from /usr/share/doc/<package>/changelog.

A release is a heading "## VERSION - YYYY-MM-DD" followed by "- " items (continued on indented
lines); everything else in the file is left out.

usage: debian-changelog.py CHANGELOG.md PACKAGE "MAINTAINER <address>" OUTPUT
"""
import datetime
import email.utils
import re
import sys
import textwrap

HEADING = re.compile(r"^## (\S+) - (\d{4}-\d{2}-\d{2})\s*$")


def releases(lines):
    release = None
    for line in lines:
        heading = HEADING.match(line)
        if heading:
            release = {"version": heading[1], "date": heading[2], "items": []}
            yield release
        elif release is not None and line.startswith("- "):
            release["items"].append(line[2:].strip())
        elif release is not None and line.startswith("  ") and line.strip() and release["items"]:
            release["items"][-1] += " " + line.strip()
        elif line.startswith("#"):
            release = None


def entry(package, maintainer, release):
    day = datetime.datetime.strptime(release["date"], "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
    items = "\n".join(
        textwrap.fill(item.replace("`", ""), width=78, initial_indent="  * ", subsequent_indent="    ")
        for item in release["items"]
    )
    return (
        f"{package} ({release['version']}) unstable; urgency=medium\n\n{items}\n\n"
        f" -- {maintainer}  {email.utils.format_datetime(day)}\n"
    )


def main(source, package, maintainer, output):
    with open(source, encoding="utf-8") as f:
        found = list(releases(f.read().splitlines()))
    if not found:
        sys.exit(f"{source}: no release heading '## VERSION - YYYY-MM-DD'")
    for release in found:
        if not release["items"]:
            sys.exit(f"{source}: release {release['version']} lists no changes")
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(entry(package, maintainer, r) for r in found))


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
