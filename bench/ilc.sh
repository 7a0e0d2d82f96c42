#!/usr/bin/env bash
# Measures a run with ilclist= beside the same run over an empty echo area:
# the median wall time of interleaved runs (hyperfine) and the
# instructions (callgrind) over an area of 100,000 InterBBS records, one of
# 100,000 messages of which one in ten is a record and the others are
# other traffic of 2 KiB each, and one of records whose newest messages are
# 65 with the records' subject of 64 KiB each. The bulletins and the lists are current (nothing new), so a run
# reads the record and the area and writes nothing: the cost of the area
# alone. Prints times in microseconds and ratios, since machines differ.
# Needs hyperfine, valgrind and python3.
# bash bench/ilc.sh [BRISKOLE]: another program instead of the release build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ]; then
  bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
  build="$top/build-release"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISKOLE_TESTS=OFF >/dev/null
  cmake --build "$build" --target briskole >/dev/null
  bin="$build/briskole"
fi
parent=${BENCH_DIR:-/dev/shm}
[ -w "$parent" ] || parent=${TMPDIR:-/tmp}
work=$(mktemp -d "$parent/briskole-ilc-XXXXXX")
trap 'rm -rf "$work"' EXIT

# area BASE KIND: a JAM area of KIND (empty, records, mixed, large) as a
# tosser leaves it, the records those of 20 boards' callers over the days
# before now.
python3 - "$work" <<'PY'
import os, struct, sys, time, zlib
work = sys.argv[1]
crc = lambda s: zlib.crc32(s.lower()) ^ 0xFFFFFFFF
rot47 = lambda s: bytes(0x21 + (c + 0x0E) % 0x5E if 0x21 <= c <= 0x7E else c for c in s)
now = int(time.time())
def record(i):
    t = time.gmtime(now - 86400 * 30 + i * 25)
    fields = [b"Caller %d" % i, b"Board %d" % (i % 20), time.strftime("%m/%d/%y", t).encode(),
              time.strftime("%I:%M", t).encode() + (b"a" if t.tm_hour < 12 else b"p"), b"Somewhere, Earth",
              b"Linux", b"21:1/%d" % (100 + i % 20)]
    text = b">>> BEGIN\r" + b"".join(rot47(f) + b"\r" for f in fields) + b">>> END\r"
    return b"ibbslastcall", b"ibbslastcall-data", text + b"--- BRISKOLE 1.20\r * Origin: Board (21:1/100)\r"
def other(i, size):
    return b"Game Server", b"game data %d" % i, (b"%08d " % i) * (size // 9)
def area(name, messages):
    head = bytearray(1024)
    head[0:4] = b"JAM\0"
    struct.pack_into("<IIIII", head, 4, now, len(messages), len(messages), 0xFFFFFFFF, 1)
    jhr, jdt, jdx = [bytes(head)], [], []
    hsize, tsize = 1024, 0
    for n, (sender, subject, text) in enumerate(messages, 1):
        msgid = b"21:1/100 %08x" % n
        sub = b"".join(struct.pack("<HHI", i, 0, len(d)) + d for i, d in
                       ((0, b"21:1/100"), (4, msgid), (2, sender), (3, b"ALL"), (6, subject), (7, b"BRISKOLE 1.20"),
                        (2001, b"1/100 101 102 103 104 105"), (2002, b"1/100")))
        h = struct.pack("<4sHHIIIIIIIIIIIIIIIII", b"JAM\0", 1, 0, len(sub), 0, crc(msgid), 0xFFFFFFFF, 0, 0, 0,
                        now, now, now, n, 0x01000010, 0, tsize, len(text), 0xFFFFFFFF, 0)
        jdx.append(struct.pack("<II", crc(b"ALL"), hsize))
        jhr.append(h + sub)
        jdt.append(text)
        hsize += len(h) + len(sub)
        tsize += len(text)
    os.makedirs(work + "/" + name)
    for ext, parts in ((".jhr", jhr), (".jdt", jdt), (".jdx", jdx), (".jlr", [])):
        open(work + "/" + name + "/fsx_dat" + ext, "wb").write(b"".join(parts))
area("empty", [])
area("records", [record(i) for i in range(100000)])
area("mixed", [record(i) if i % 10 == 0 else other(i, 2048) for i in range(100000)])
area("large", [record(i) for i in range(99935)] +
     [(b"ibbslastcall", b"ibbslastcall-data", b"x" * 64 * 1024) for i in range(65)])
PY

for kind in empty records mixed large; do
  b=$work/board-$kind
  mkdir -p "$b"
  printf 'My BBS\r\nLASTON.DAT\r\nlastcall\r\ny\r\nilcarea=%s/%s/fsx_dat\r\nilclist=ilc\r\nilccount=15\r\n' \
    "$work" "$kind" > "$b/briskole.cfg"
  cp "$top/examples/board/LASTON.DAT" "$b/"
  (cd "$b" && "$bin" >/dev/null 2>&1)   # the bulletins and lists made: later runs write nothing
done

instructions() {
  (cd "$1" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" 2>&1 >/dev/null |
    awk '/Collected/ {print $4}')
}
hyperfine -N --warmup 20 --runs 300 --export-json "$work/times.json" \
  --command-name empty "sh -c 'cd $work/board-empty && exec $bin'" \
  --command-name records "sh -c 'cd $work/board-records && exec $bin'" \
  --command-name mixed "sh -c 'cd $work/board-mixed && exec $bin'" \
  --command-name large "sh -c 'cd $work/board-large && exec $bin'" >/dev/null
python3 - "$work/times.json" <<'PY'
import json, sys
runs = {r["command"]: r["median"] * 1e6 for r in json.load(open(sys.argv[1]))["results"]}
for kind in ("empty", "records", "mixed", "large"):
    print("%-8s median %7.0f us   %+6.0f us beside an empty area" % (kind, runs[kind], runs[kind] - runs["empty"]))
PY
for kind in empty records mixed large; do
  printf '%-8s %s instructions\n' "$kind" "$(instructions "$work/board-$kind")"
done
