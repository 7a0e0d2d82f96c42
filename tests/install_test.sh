#!/usr/bin/env bash
# cmake --install of the build in $1 puts the program into bin/ and the
# manual page into share/man/man1/, the README and changelog into
# share/doc/briskole/, make-laston and the example board (without the
# bulletins a run wrote into it) into its examples/, every systemd unit of
# examples/ into lib/systemd/system/ naming the installed program, and the
# page formats without warnings.
set -euo pipefail
build=$1
top=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
[ -x "$prefix/bin/briskole" ] || { echo "FAIL: no bin/briskole"; exit 1; }
page=$prefix/share/man/man1/briskole.1
[ -f "$page" ] || { echo "FAIL: no share/man/man1/briskole.1"; exit 1; }
# What the page's SEE ALSO names is installed too.
[ -f "$prefix/share/doc/briskole/README.md" ] || { echo "FAIL: no share/doc/briskole/README.md"; exit 1; }
[ -x "$prefix/share/doc/briskole/examples/make-laston" ] || { echo "FAIL: no share/doc/briskole/examples/make-laston"; exit 1; }
[ -f "$prefix/share/doc/briskole/changelog" ] || { echo "FAIL: no share/doc/briskole/changelog"; exit 1; }
board=$prefix/share/doc/briskole/examples/board
for file in BRISKOLE.CFG LASTON.DAT briskole.his; do
  cmp -s "$top/examples/board/$file" "$board/$file" || { echo "FAIL: the example board's $file is not installed as it is"; exit 1; }
done
[ -d "$board/text" ] && [ -z "$(ls -A "$board/text")" ] || { echo "FAIL: the example board's text/ is not there and empty"; exit 1; }
unit=$prefix/lib/systemd/system/briskole.service
grep -qx "ExecStart=$prefix/bin/briskole WATCH" "$unit" || { echo "FAIL: $unit does not start $prefix/bin/briskole"; exit 1; }
grep -qx "ExecStartPre=$prefix/bin/briskole CHECK -q" "$unit" ||
  { echo "FAIL: $unit does not check the board with $prefix/bin/briskole"; exit 1; }

# Every unit in the examples is installed, whatever its name, once it is
# there: a second unit in a copy of the examples.
units=$(mktemp -d)
cp "$top/examples/briskole.service" "$units/"
sed 's|^ExecStart=.*|ExecStart=/usr/local/bin/briskole WATCH %i|' "$top/examples/briskole.service" > "$units/briskole@.service"
cmake -DBRISKOLE_UNIT_SOURCES="$units" -DBRISKOLE_UNIT_WORK="$units/work" -DBRISKOLE_BINDIR=bin \
  -DCMAKE_INSTALL_PREFIX="$units/prefix" -P "$top/cmake/install_units.cmake" > /dev/null
grep -qx "ExecStart=$units/prefix/bin/briskole WATCH %i" "$units/prefix/lib/systemd/system/briskole@.service" &&
  grep -qx "ExecStart=$units/prefix/bin/briskole WATCH" "$units/prefix/lib/systemd/system/briskole.service" ||
  { echo "FAIL: not every unit of the examples is installed with the installed program"; rm -rf "$units"; exit 1; }
rm -rf "$units"
# One version: the project's, in the program, the page's header and the
# newest release of the changelog.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$("$prefix/bin/briskole" --version)" = "briskole $version" ] || { echo "FAIL: briskole --version is not $version"; exit 1; }
grep -q "^\.TH BRISKOLE 1 \"[^\"]*\" \"BRISKOLE $version\"" "$page" || { echo "FAIL: the page's .TH does not say $version"; exit 1; }
head -1 "$prefix/share/doc/briskole/changelog" | grep -q "^briskole $version " || { echo "FAIL: the changelog does not start with $version"; exit 1; }
# The installed README points only at what is installed: every picture it
# shows is there beside it.
doc=$prefix/share/doc/briskole
for picture in $(grep -o '](docs/pictures/[^)]*)' "$doc/README.md" | sed 's/^](//; s/)$//'); do
  [ -f "$doc/$picture" ] || { echo "FAIL: the installed README shows $picture, which is not installed"; exit 1; }
done
command -v man > /dev/null && command -v groff > /dev/null || { echo "man or groff is not installed"; exit 77; }
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2> "$prefix/man-errors")
warnings=$(groff -t -man -ww -z "$page" 2>&1; grep -i -A1 warning "$prefix/man-errors" || true)
[ -z "$warnings" ] || { echo "FAIL: the manual page formats with warnings:"; echo "$warnings"; exit 1; }
for heading in NAME SYNOPSIS DESCRIPTION FILES "FILE NAMES" "EXIT STATUS" EXAMPLES; do
  grep -qx "$heading" <<< "$text" || { echo "FAIL: the page has no $heading"; exit 1; }
done
