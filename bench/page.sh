#!/usr/bin/env bash
# What the board's web page costs to make, with a full list (fifteen
# callers, the .ans bulletin and list): the instructions of one page
# (callgrind, the difference of 11 pages and 1, so that the program's own
# start is left out), beside those of /bin/true, and the time of one page
# in memory. Needs valgrind.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-release"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISKOLE_TESTS=OFF -DBRISKOLE_PAGE_BENCH=ON >/dev/null
cmake --build "$build" --target page_bench >/dev/null

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | awk '/Collected/ {print $4}'
}
one=$(instructions "$build/page_bench" 1)
eleven=$(instructions "$build/page_bench" 11)
true=$(instructions /bin/true)
page=$(((eleven - one) / 10))
echo "instructions: /bin/true $true; one page $page ($(awk -v p="$page" -v t="$true" 'BEGIN {printf "%.2f", p / t}') of /bin/true)"
"$build/page_bench" 10000
