#!/usr/bin/env bash
# Makes every package of BRISKOLE from this source tree, each from a build
# of its own (Release, without the tests):
#   briskole_<version>-1_amd64.deb (the host; another host CPU gets its own
#   name), _arm64.deb, _armhf.deb and _s390x.deb, briskole-<version>-win64.zip,
#   and briskole-<version>-win32.zip when cmake/toolchains/mingw32.cmake is
#   there.
#
#   packaging/make-packages.sh [DIR]
#
# DIR (build-packages/ at the top of the tree when not given) gets the
# packages, and one build directory per target, build-<target>/. Needs
# cmake, ninja, g++ and the cross compilers of cmake/toolchains/ (README,
# "Packages"); JOBS sets how many compilers run at once.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/build-packages}
mkdir -p "$out"
out=$(cd "$out" && pwd)
jobs=${JOBS:-$(nproc)}

targets=(host aarch64 armhf s390x mingw64)
[ -f "$top/cmake/toolchains/mingw32.cmake" ] && targets+=(mingw32)

shopt -s nullglob
rm -f "$out"/briskole_*.deb "$out"/briskole-*.zip
for target in "${targets[@]}"; do
  echo "== $target"
  dir=$out/build-$target
  toolchain=()
  [ "$target" = host ] || toolchain=(--toolchain "$top/cmake/toolchains/$target.cmake")
  # The version and the file lists come from a fresh configure every time.
  rm -f "$dir/CMakeCache.txt"
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISKOLE_TESTS=OFF "${toolchain[@]}" > /dev/null
  rm -f "$dir"/briskole_*.deb "$dir"/briskole-*.zip
  cmake --build "$dir" --target package --parallel "$jobs"
  made=("$dir"/briskole_*.deb "$dir"/briskole-*.zip)
  [ ${#made[@]} -eq 1 ] || { echo "make-packages: $target made ${#made[@]} packages, not one" >&2; exit 1; }
  cp "${made[0]}" "$out/"
done

echo "== packages in $out"
(cd "$out" && ls -l briskole_*.deb briskole-*.zip)
