#!/usr/bin/env bash
# Measures a run with every list setting on beside /bin/true: a new caller,
# a history of 100 entries, count=15, repeat calls folded, the JSON feed and
# both date formats, so that the three bulletins, the history, the three
# lists and the feed are all written. Prints instructions (callgrind),
# system calls (strace), peak resident memory (GNU time) and, when
# hyperfine is there, the median wall time; ratios, since machines differ.
# Needs valgrind, strace, GNU time and python3. With CALLGRIND_OUT=FILE it
# also keeps the profile of one run with a new caller in FILE.
# BENCH_CXXFLAGS adds compiler flags (-DBRISKOLE_STANDARD_NEW=1: the C
# library's operator new), BENCH_BUILD names the build directory for them.
# BENCH_SETTINGS adds lines to the board's briskole.cfg (each ended by CR
# LF; bench/page.sh adds the web page).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BENCH_BUILD:-$top/build-release}")
if [ "${BRISKOLE_BENCH_BUILT:-}" != 1 ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="${BENCH_CXXFLAGS:-}" -DBRISKOLE_TESTS=OFF -DBRISKOLE_BENCH=ON >/dev/null
  cmake --build "$build" --target briskole >/dev/null
fi
bin="$build/briskole"
parent=${BENCH_DIR:-/dev/shm}
[ -w "$parent" ] || parent=${TMPDIR:-/tmp}
board=$(mktemp -d "$parent/briskole-full-XXXXXX")
trap 'rm -rf "$board"' EXIT
mkdir -p "$board/text" "$board/before"

# The history's 100 callers, each seen a minute after the one before, and
# a new caller in LASTON.DAT.
python3 - "$board" "${BENCH_SETTINGS:-}" <<'PY'
import struct, sys
board = sys.argv[1]
def text(s, size):
    s = s.encode('latin-1')
    return bytes([len(s)]) + s + b'\0' * (size - 1 - len(s))
def record(number, name, new=0):
    return (struct.pack('<i', number) + text(name, 37) + b'\0\0' + text('Springfield, USA', 31) +
            text('14400', 6) + text('21:34', 9) + b'\0' + struct.pack('<h', new))
history = b'BRISKOLE.HIS v2\x1a' + struct.pack('<q', 1800000000)
for i in range(100):
    history += record(10000 + i, 'CALLER NUMBER %d' % i) + struct.pack('<q', 1800000000 + 60 * i)
open(board + '/before/briskole.his', 'wb').write(history)
open(board + '/LASTON.DAT', 'wb').write(record(10100, 'JOHN Q PUBLIC', 1))
open(board + '/briskole.cfg', 'wb').write(
    b'My BBS\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\nlist=text/lastten\r\ncount=15\r\ncollapse=30\r\n'
    b'json=text/callers.json\r\ndatefmt=%d %b %Y\r\ntimefmt=%I:%M%p\r\n' + sys.argv[2].encode())
PY
cd "$board"
# The files as they were before the new caller: each run starts from them.
cp before/briskole.his briskole.his
printf '\x01' | dd of=LASTON.DAT bs=1 seek=0 conv=notrunc status=none
"$bin" >/dev/null
cp before/briskole.his briskole.his
printf '\x14' | dd of=LASTON.DAT bs=1 seek=0 conv=notrunc status=none
cp text/* before/
printf 'cp %s/before/briskole.his %s/\ncp %s/before/last* %s/before/callers.json %s/text/\n' \
  "$board" "$board" "$board" "$board" "$board" > before.sh
before() { sh "$board/before.sh"; }

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | awk '/Collected/ {print $4}'
}
syscalls() {
  strace -f -c -o "$board/sc.txt" "$@" >/dev/null
  awk '/total$/ {print $(NF-2)}' "$board/sc.txt"
}
peak_kib() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

i_true=$(instructions /bin/true)
before; i_new=$(instructions "$bin")
written=$(ls -1 text | wc -l)
[ "$(cmp -s text/lastten.asc before/lastten.asc && echo same)" != same ] || { echo "the list was not written"; exit 1; }
before; s_new=$(syscalls "$bin")
before; m_new=$(peak_kib "$bin")
i_same=$(instructions "$bin")
[ -z "${CALLGRIND_OUT:-}" ] || { before; valgrind --tool=callgrind --callgrind-out-file="$CALLGRIND_OUT" "$bin" >/dev/null 2>&1; }
[ -z "${CALLGRIND_OUT:-}" ] || { before; valgrind --tool=callgrind --callgrind-out-file="$CALLGRIND_OUT" "$bin" >/dev/null 2>&1; }
printf '%-34s %11s %11s %7s\n' "a full list, every setting on" "/bin/true" "briskole" "ratio"
printf '%-34s %11s %11s %7s\n' "instructions, new caller" "$i_true" "$i_new" "$(ratio "$i_new" "$i_true")"
printf '%-34s %11s %11s %7s\n' "instructions, nothing new" "$i_true" "$i_same" "$(ratio "$i_same" "$i_true")"
printf '%-34s %11s %11s\n' "system calls, new caller" "$(syscalls /bin/true)" "$s_new"
printf '%-34s %11s %11s\n' "peak resident (KiB), new caller" "$(peak_kib /bin/true)" "$m_new"
echo "files in text/: $written, $(du -cb text | tail -1 | cut -f1) bytes"
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 20 --runs "${RUNS:-300}" --export-json "$board/wall.json" \
    --prepare "sh $board/before.sh" /bin/true "$bin" >/dev/null 2>&1
  python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print("median wall time, new caller: %.0f us (/bin/true after the same copy %.0f us, ratio %.2f)" %
      (r[1]["median"] * 1e6, r[0]["median"] * 1e6, r[1]["median"] / r[0]["median"]))' "$board/wall.json"
fi
