#!/usr/bin/env bash
# CI: the 32-bit Windows build (x86, for the old machines many boards run
# on) and its tests under 32-bit wine, then the host's tests that hold for
# both builds of the program (label portable) against that briskole.exe.
# On a fresh machine it adds the i386 architecture and installs wine32 and
# the 32-bit compiler first.
set -euo pipefail
cd "$(dirname "$0")/.."

source .ci/need.bash
need_command cmake cmake
need_command ninja ninja-build
need_command g++ g++
need_file /usr/include/gtest/gtest.h libgtest-dev
need_file /usr/src/googletest/CMakeLists.txt googletest
need_command tmux tmux
need_command ansilove ansilove
need_command file file
need_command i686-w64-mingw32-g++-posix g++-mingw-w64-i686-posix
# The prefix is made by the 64-bit wine, which runs 32-bit programs through
# wine32.
[ -x /usr/lib/wine/wine64 ] || needed+=(wine64)
command -v wineboot >/dev/null && command -v wineserver >/dev/null || needed+=(wine)
need_wine32
install_needed
[ -x /usr/lib/wine/wine ] || { echo "no 32-bit wine loader (/usr/lib/wine/wine) after installing wine32" >&2; exit 1; }

source .ci/wine-prefix.bash

# 32-bit wine now and then ends a program with a segmentation fault after
# its work is done (once in about three thousand starts here, the test's own
# output saying it passed). A test that fails is run once more, and each
# test that needed a second run is named at the end of its ctest.
ctest_twice() {
  # In the prefix, which stop_wine removes however the stage ends.
  local log="$wine_prefix/ctest.log" status=0
  under_wine ctest "$@" --output-on-failure -j4 --repeat until-pass:2 </dev/null | tee "$log" || status=$?
  local again
  again=$(grep -E '^ *([0-9]+/[0-9]+ )?Test +#[0-9]+: .*\*\*\*(Failed|Timeout|Exception)' "$log" | sed -E 's/^.*Test +#[0-9]+: ([^ ]+) .*$/\1/' | sort -u | tr '\n' ' ' || true)
  [ -z "$again" ] || echo "-- run a second time under 32-bit wine: $again"
  return $status
}

trap stop_wine EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
start_wine
cmake -S . -B build-win32 -G Ninja --toolchain cmake/toolchains/mingw32.cmake
cmake --build build-win32
file build-win32/briskole.exe | grep -q 'PE32 executable' || { echo "build-win32/briskole.exe is not a 32-bit program" >&2; exit 1; }
ctest_twice --test-dir build-win32
echo "-- the host's tests against the 32-bit briskole.exe"
cmake -S . -B build -G Ninja
cmake --build build
BRISKOLE_WINDOWS_BINARY="$PWD/build-win32/briskole.exe" BRISKOLE_WINE=/usr/lib/wine/wine \
  ctest_twice --test-dir build -L portable
