#!/usr/bin/env bash
# The JSON feed of the last callers read back by a JSON reader other than
# the program's own: Python's json module parses the feed (json.tool) and
# gives back each caller's code-page-437 bytes. Installs python3 and the
# build tools when they are missing, builds the host's tests and runs the
# feed's tests, which skip themselves without python3.
set -euo pipefail
cd "$(dirname "$0")/.."
needed=()
command -v python3 >/dev/null || needed+=(python3)
command -v cmake >/dev/null || needed+=(cmake)
command -v ninja >/dev/null || needed+=(ninja-build)
command -v g++ >/dev/null || needed+=(g++)
[ -f /usr/include/gtest/gtest.h ] || needed+=(libgtest-dev)
[ -f /usr/src/googletest/CMakeLists.txt ] || needed+=(googletest)
if [ ${#needed[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${needed[@]}"
fi
cmake -S . -B build -G Ninja
cmake --build build
# --no-tests=error: a filter that matches nothing fails rather than passes;
# and python3 is there now, so no test may skip itself.
out=$(ctest --test-dir build --output-on-failure --no-tests=error -R '^JsonFeed' </dev/null) || {
  echo "$out"
  exit 1
}
echo "$out"
if grep -q 'Skipped' <<<"$out"; then
  echo "a JSON feed test skipped itself" >&2
  exit 1
fi
