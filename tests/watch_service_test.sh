#!/usr/bin/env bash
# The example systemd unit is one that systemd accepts, with the program
# built here in place of the installed path.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
binary=$1
command -v systemd-analyze >/dev/null || { echo "SKIP: systemd-analyze is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|^ExecStart=/usr/local/bin/briskole |ExecStart=$binary |" "$top/examples/briskole.service" > "$work/briskole.service"
grep -q "^ExecStart=$binary WATCH$" "$work/briskole.service"
# Warnings count as failures: systemd-analyze says what it would ignore.
out=$(systemd-analyze verify --man=no "$work/briskole.service" 2>&1) || { echo "$out"; exit 1; }
[ -z "$out" ] || { echo "$out"; exit 1; }
