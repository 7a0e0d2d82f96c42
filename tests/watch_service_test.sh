#!/usr/bin/env bash
# The example systemd units are ones that systemd accepts, with the program
# built here in place of the installed path (in ExecStartPre= and
# ExecStart=): briskole.service, and the template briskole@.service as the
# instance of the board /home/bbs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
binary=$1
command -v systemd-analyze >/dev/null || { echo "SKIP: systemd-analyze is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for unit in briskole.service briskole@.service; do
  name=${unit/@./@home-bbs.}
  sed "s|^\(ExecStart\(Pre\)\?=\)/usr/local/bin/briskole |\1$binary |" "$top/examples/$unit" > "$work/$name"
  grep -q "^ExecStart=$binary WATCH$" "$work/$name"
  grep -q "^ExecStartPre=$binary CHECK -q$" "$work/$name"
  # Warnings count as failures: systemd-analyze says what it would ignore.
  out=$(systemd-analyze verify --man=no "$work/$name" 2>&1) || { echo "$unit: $out"; exit 1; }
  [ -z "$out" ] || { echo "$unit: $out"; exit 1; }
done
