#!/usr/bin/env bash
# What the board's web page costs: a run of the full list of
# bench/full_list.sh (a new caller, fifteen listed, every list setting on)
# with html= and without it, beside /bin/true, in instructions (callgrind);
# then the page alone as the run's composer makes it from the same
# fifteen callers (bench/page_bench.cpp: the difference of 11 pages and 1,
# so that the program's own start is left out) and its time in memory.
# Needs what bench/full_list.sh needs. With CALLGRIND_OUT=FILE it keeps
# the profile of one run with the page in FILE.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BENCH_BUILD:-$top/build-release}")
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="${BENCH_CXXFLAGS:-}" \
  -DBRISKOLE_TESTS=OFF -DBRISKOLE_PAGE_BENCH=ON >/dev/null
cmake --build "$build" --target briskole page_bench >/dev/null

# Each line of the full list's table, of the run with the page and without.
export BENCH_BUILD="$build" BRISKOLE_BENCH_BUILT=1 RUNS="${RUNS:-100}"
echo "== a run with the page (html=text/lastcall.html)"
BENCH_SETTINGS=$'html=text/lastcall.html\r\n' bash "$top/bench/full_list.sh"
echo "== the same run without it"
CALLGRIND_OUT= bash "$top/bench/full_list.sh"

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | awk '/Collected/ {print $4}'
}
one=$(instructions "$build/page_bench" 1)
eleven=$(instructions "$build/page_bench" 11)
true=$(instructions /bin/true)
page=$(((eleven - one) / 10))
echo "== the page alone"
echo "instructions: /bin/true $true; one page $page ($(awk -v p="$page" -v t="$true" 'BEGIN {printf "%.2f", p / t}') of /bin/true)"
"$build/page_bench" 10000
