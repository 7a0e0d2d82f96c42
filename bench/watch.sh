#!/usr/bin/env bash
# Measures watch mode with the release build: wake-ups, CPU and memory
# while no one calls, the time from a new record to the last bulletin in
# place (100 updates), and memory and descriptors over 10,000 updates.
# The board is on tmpfs (/dev/shm) unless BENCH_DIR names another place.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-release"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISKOLE_TESTS=OFF -DBRISKOLE_WATCH_BENCH=ON >/dev/null
cmake --build "$build" --target briskole watch_bench >/dev/null
"$build/watch_bench" "$build/briskole" "${BENCH_DIR:-/dev/shm}"
