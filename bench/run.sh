#!/usr/bin/env bash
# Measures one run of BRISKOLE beside /bin/true on this machine: instructions
# (callgrind), median wall time of interleaved runs (hyperfine), system
# calls (strace), peak memory; and for the configuration form in an 80x25
# tmux terminal, the writes before the first key is read. Prints ratios,
# since machines differ. Needs valgrind, hyperfine, strace, tmux, GNU time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-release"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISKOLE_TESTS=OFF -DBRISKOLE_BENCH=ON >/dev/null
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

i_true=$(instructions /bin/true)
i_run=$(instructions "$bin")
s_true=$(syscalls /bin/true)
s_run=$(syscalls "$bin")
m_true=$(peak_kib /bin/true)
m_run=$(peak_kib "$bin")
hyperfine -N --warmup 20 --runs "${RUNS:-300}" --export-json "$board/wall.json" /bin/true "$bin" >/dev/null 2>&1
read -r w_true w_run < <(python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(r[0]["median"] * 1e6, r[1]["median"] * 1e6)' "$board/wall.json")

echo "board in $board ($(stat -f -c %T "$board"))"
printf '%-26s %14s %14s %8s\n' "one run-mode run" "/bin/true" "briskole" "ratio"
printf '%-26s %14s %14s %8s\n' "instructions" "$i_true" "$i_run" "$(ratio "$i_run" "$i_true")"
printf '%-26s %14.0f %14.0f %8s\n' "median wall time (us)" "$w_true" "$w_run" "$(ratio "$w_run" "$w_true")"
printf '%-26s %14s %14s %8s\n' "system calls" "$s_true" "$s_run" "$(ratio "$s_run" "$s_true")"
printf '%-26s %14s %14s %8s\n' "peak resident (KiB)" "$m_true" "$m_run" "$(ratio "$m_run" "$m_true")"

# The configuration form: writes to the terminal before the first read.
sock="briskole-bench-$$"
tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 "sleep 60" \; set-option -g status off
tmux -L "$sock" respawn-pane -k -t 0 "strace -qq -e trace=read,write -e signal=none -o '$board/form.txt' '$bin' CONFIG"
sleep 1
tmux -L "$sock" send-keys -t 0 a
sleep 0.5
tmux -L "$sock" kill-server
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
