#!/usr/bin/env bash
# cmake --install of the build in $1 puts the program into bin/ and the
# manual page into share/man/man1/, the README and make-laston into
# share/doc/briskole/, the systemd units into lib/systemd/system/, and the
# page formats without warnings.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
[ -x "$prefix/bin/briskole" ] || { echo "FAIL: no bin/briskole"; exit 1; }
page=$prefix/share/man/man1/briskole.1
[ -f "$page" ] || { echo "FAIL: no share/man/man1/briskole.1"; exit 1; }
# What the page's SEE ALSO names is installed too.
[ -f "$prefix/share/doc/briskole/README.md" ] || { echo "FAIL: no share/doc/briskole/README.md"; exit 1; }
[ -x "$prefix/share/doc/briskole/make-laston" ] || { echo "FAIL: no share/doc/briskole/make-laston"; exit 1; }
for unit in briskole.service briskole@.service; do
  [ -f "$prefix/lib/systemd/system/$unit" ] || { echo "FAIL: no lib/systemd/system/$unit"; exit 1; }
done
command -v man > /dev/null && command -v groff > /dev/null || { echo "man or groff is not installed"; exit 77; }
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2> "$prefix/man-errors")
warnings=$(groff -t -man -ww -z "$page" 2>&1; grep -i -A1 warning "$prefix/man-errors" || true)
[ -z "$warnings" ] || { echo "FAIL: the manual page formats with warnings:"; echo "$warnings"; exit 1; }
for heading in NAME SYNOPSIS DESCRIPTION FILES "FILE NAMES" "EXIT STATUS" EXAMPLES; do
  grep -qx "$heading" <<< "$text" || { echo "FAIL: the page has no $heading"; exit 1; }
done
