#!/usr/bin/env bash
# Measures runs of BRISKOLE beside /bin/true on this machine: instructions
# (callgrind), median wall time of interleaved runs (hyperfine), system
# calls (strace), peak memory, each for a run that writes the three
# bulletins (a new caller) and for one with nothing new (the bulletins are
# current); and for the configuration form in an 80x25 tmux terminal, the
# writes before the first key is read. Prints ratios, since machines differ.
# Needs valgrind, hyperfine, strace, tmux, GNU time.
# BENCH_CXXFLAGS adds compiler flags (-DBRISKOLE_STANDARD_NEW=1: the C
# library's operator new), BENCH_BUILD names the build directory for them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BENCH_BUILD:-$top/build-release}")
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="${BENCH_CXXFLAGS:-}" -DBRISKOLE_TESTS=OFF -DBRISKOLE_BENCH=ON >/dev/null
cmake --build "$build" >/dev/null
bin="$build/briskole"

# The board lives in memory (tmpfs) unless BENCH_DIR says otherwise, so that
# the figures are the program's own and not the disk's; see
# docs/performance.md for a board on ext4.
parent=${BENCH_DIR:-/dev/shm}
[ -w "$parent" ] || parent=${TMPDIR:-/tmp}
board=$(mktemp -d "$parent/briskole-bench-XXXXXX")
trap 'rm -rf "$board"' EXIT
mkdir -p "$board/text"
cp "$top/examples/board/LASTON.DAT" "$board/LASTON.DAT"
printf 'My BBS\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\n' > "$board/briskole.cfg"
cd "$board"

instructions() {  # total instructions of one run of "$@"
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected/ {print $4}'
}
syscalls() {
  strace -f -c -o "$board/sc.txt" "$@" >/dev/null
  awk '/total$/ {print $(NF-2)}' "$board/sc.txt"
}
peak_kib() {
  /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# The bulletins of another caller (the same caller number's width, so each
# one is read and compared before it is replaced): a run over them writes
# all three, as after every new call.
cp LASTON.DAT LASTON.now
printf '\x01' | dd of=LASTON.DAT bs=1 seek=0 conv=notrunc status=none
"$bin" >/dev/null
mkdir -p "$board/older"
cp text/lastcall.* "$board/older/"
cp LASTON.now LASTON.DAT
older() { cp "$board"/older/lastcall.* "$board/text/"; }
printf 'cp %s/older/lastcall.rip %s/older/lastcall.ans %s/older/lastcall.asc %s/text/\n' \
  "$board" "$board" "$board" "$board" > "$board/older.sh"

i_true=$(instructions /bin/true)
s_true=$(syscalls /bin/true)
m_true=$(peak_kib /bin/true)
older; i_new=$(instructions "$bin")
older; s_new=$(syscalls "$bin")
older; m_new=$(peak_kib "$bin")
i_same=$(instructions "$bin")
s_same=$(syscalls "$bin")
m_same=$(peak_kib "$bin")
cp "$board/sc.txt" "$board/sc-same.txt"
older; syscalls "$bin" >/dev/null
# Each new-caller run follows a copy of the older bulletins, which slows
# whatever runs next; so its ratio is to /bin/true run after the same copy.
hyperfine -N --warmup 20 --runs "${RUNS:-300}" --export-json "$board/wall-new.json" \
  --prepare "sh $board/older.sh" /bin/true "$bin" >/dev/null 2>&1
hyperfine -N --warmup 20 --runs "${RUNS:-300}" --export-json "$board/wall-same.json" /bin/true "$bin" >/dev/null 2>&1
medians() {
  python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(r[0]["median"] * 1e6, r[1]["median"] * 1e6)' "$1"
}
read -r w_true_copy w_new < <(medians "$board/wall-new.json")
read -r w_true w_same < <(medians "$board/wall-same.json")

echo "board in $board ($(stat -f -c %T "$board"))"
printf '%-26s %11s %11s %7s %11s %7s\n' "one run-mode run" "/bin/true" "new caller" "ratio" "nothing new" "ratio"
row() { printf "%-26s %11$5 %11$5 %7s %11$5 %7s\n" "$1" "$2" "$3" "$(ratio "$3" "$2")" "$4" "$(ratio "$4" "$2")"; }
row "instructions" "$i_true" "$i_new" "$i_same" s
printf '%-26s %11.0f %11.0f %7s %11.0f %7s\n' "median wall time (us)" "$w_true" "$w_new" \
  "$(ratio "$w_new" "$w_true_copy")" "$w_same" "$(ratio "$w_same" "$w_true")"
printf '%-26s %11.0f   (/bin/true after the same copy as the new-caller runs)\n' "" "$w_true_copy"
row "system calls" "$s_true" "$s_new" "$s_same" s
row "peak resident (KiB)" "$m_true" "$m_new" "$m_same" s
echo "system calls of a run with a new caller:"
awk 'NR > 2 && $1 !~ /^-/ && $NF != "total" {printf " %s %s", $NF, $4} END {print ""}' "$board/sc.txt"
echo "system calls of a run with nothing new:"
awk 'NR > 2 && $1 !~ /^-/ && $NF != "total" {printf " %s %s", $NF, $4} END {print ""}' "$board/sc-same.txt"

# The configuration form: writes to the terminal before the first read.
# The server's socket lives in the board, so that nothing is left in /tmp.
sock="$board/tmux.sock"
tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 "sleep 60" \; set-option -g status off
tmux -S "$sock" respawn-pane -k -t 0 "strace -qq -e trace=read,write -e signal=none -o '$board/form.txt' '$bin' CONFIG"
sleep 1
tmux -S "$sock" send-keys -t 0 a
sleep 0.5
tmux -S "$sock" kill-server
python3 - "$board/form.txt" <<'PY'
import re, sys
writes, first_key_echo = [], None
for line in open(sys.argv[1]):
    m = re.match(r'(write|read)\((\d+),.*\)\s+= (-?\d+)', line)
    if not m:
        continue
    call, fd, n = m.group(1), int(m.group(2)), int(m.group(3))
    if call == 'read' and fd == 0:
        break
    if call == 'write' and fd == 1:
        writes.append(n)
print("configuration form: %d write(s) before the first key, %s bytes" % (len(writes), "+".join(map(str, writes))))
PY
echo "bulletin writers in memory:"
"$build/bulletins_bench" --benchmark_min_time=0.2 2>/dev/null | grep -E '^(rip|ansi|ascii|settings|caller)'

# A run with a full list and every list setting on (bench/full_list.sh).
BRISKOLE_BENCH_BUILT=1 BENCH_DIR="$parent" bash "$top/bench/full_list.sh"
