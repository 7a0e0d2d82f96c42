#!/usr/bin/env bash
# CI: the shipped systemd units under a real systemd, booted with
# systemd-nspawn in a Debian tree made by debootstrap (kept in
# build/nspawn, so that a second run is quick). Installs what it needs when
# it is missing. Skips, saying why, only where the machine can not start a
# container.
set -euo pipefail
cd "$(dirname "$0")/.."

source .ci/need.bash
need_command cmake cmake
need_command ninja ninja-build
need_command g++ g++
need_file /usr/include/gtest/gtest.h libgtest-dev
need_command debootstrap debootstrap
need_command systemd-nspawn systemd-container
need_command nsenter util-linux
need_command ps procps
install_needed

echo "== the units under systemd in a container"
cmake -S . -B build -G Ninja > /dev/null
cmake --build build --target briskole
status=0
bash tests/systemd_nspawn_test.sh build/briskole build || status=$?
# 77: the machine can not start a container; the test has said why.
[ $status -eq 77 ] && exit 0
exit $status
