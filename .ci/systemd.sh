#!/usr/bin/env bash
# CI: the shipped systemd units under a real systemd, booted with
# systemd-nspawn in a Debian tree made by debootstrap (kept in
# build/nspawn, so that a second run is quick). Installs what it needs when
# it is missing. Skips, saying why, only where the machine can not start a
# container.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v cmake > /dev/null || need+=(cmake)
command -v ninja > /dev/null || need+=(ninja-build)
command -v g++ > /dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
command -v debootstrap > /dev/null || need+=(debootstrap)
command -v systemd-nspawn > /dev/null || need+=(systemd-container)
command -v nsenter > /dev/null || need+=(util-linux)
command -v ps > /dev/null || need+=(procps)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${need[@]}"
fi

echo "== the units under systemd in a container"
cmake -S . -B build -G Ninja > /dev/null
cmake --build build --target briskole
status=0
bash tests/systemd_nspawn_test.sh build/briskole build || status=$?
# 77: the machine can not start a container; the test has said why.
[ $status -eq 77 ] && exit 0
exit $status
