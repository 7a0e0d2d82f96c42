#!/usr/bin/env bash
# Measures runs of BRISKOLE with the sysop's templates (the example art)
# beside /bin/true: with art= alone (the bulletins, no list), and with
# every template set (art=, and listart= with list=, for all three forms);
# and, for each, the same board with its built-in bulletins and lists, as
# bench/run.sh measures the built-in bulletins: instructions (callgrind),
# system calls (strace), peak memory and the median wall time (hyperfine),
# for a new caller (every bulletin and list written) and for nothing new.
# Needs valgrind, strace, GNU time and hyperfine.
# BENCH_CXXFLAGS adds compiler flags (-DBRISKOLE_STANDARD_NEW=1: the C
# library's operator new), BENCH_BUILD names the build directory for them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BENCH_BUILD:-$top/build-release}")
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="${BENCH_CXXFLAGS:-}" -DBRISKOLE_TESTS=OFF >/dev/null
cmake --build "$build" --target briskole >/dev/null
bin="$build/briskole"

parent=${BENCH_DIR:-/dev/shm}
[ -w "$parent" ] || parent=${TMPDIR:-/tmp}
work=$(mktemp -d "$parent/briskole-art-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$top/examples/art" "$work/"

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | awk '/Collected/ {print $4}'
}
syscalls() {
  strace -f -c -o "$work/sc.txt" "$@" >/dev/null
  awk '/total$/ {print $(NF-2)}' "$work/sc.txt"
}
peak_kib() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

measure() {  # measure TITLE SETTINGS-LINES
rm -rf "$work/board" "$work/older"
cp -r "$top/examples/board" "$work/board"
board=$work/board
head -4 "$top/examples/board/BRISKOLE.CFG" > "$board/BRISKOLE.CFG"
printf "$2" >> "$board/BRISKOLE.CFG"
rm -f "$board/text/"*
cd "$board"
# The files of another caller with as many digits in its number, so that
# each one is read and compared before it is replaced; and a history that
# does not hold the new caller yet (the example's holds its record's
# caller, whose number is changed for it).
printf '\x02' | dd of=LASTON.DAT bs=1 seek=0 conv=notrunc status=none
cp LASTON.DAT LASTON.now
printf '\x01' | dd of=LASTON.DAT bs=1 seek=0 conv=notrunc status=none
cp briskole.his his.now
"$bin" >/dev/null
mkdir -p "$work/older"
cp text/* briskole.his "$work/older/"
cp LASTON.now LASTON.DAT
printf 'cp %s/older/last* %s/text/ && cp %s/older/briskole.his %s/\n' "$work" "$board" "$work" "$board" > "$work/older.sh"
older() { sh "$work/older.sh"; }

i_true=$(instructions /bin/true); s_true=$(syscalls /bin/true); m_true=$(peak_kib /bin/true)
older; i_new=$(instructions "$bin")
older; s_new=$(syscalls "$bin"); cp "$work/sc.txt" "$work/sc-new.txt"
older; m_new=$(peak_kib "$bin")
i_same=$(instructions "$bin"); s_same=$(syscalls "$bin"); m_same=$(peak_kib "$bin")
cp "$work/sc.txt" "$work/sc-same.txt"
w_true_copy=- w_new=- w_true=- w_same=-
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 20 --runs "${RUNS:-300}" --export-json "$work/new.json" --prepare "sh $work/older.sh" \
    /bin/true "$bin" >/dev/null 2>&1
  hyperfine -N --warmup 20 --runs "${RUNS:-300}" --export-json "$work/same.json" /bin/true "$bin" >/dev/null 2>&1
  medians() { python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print("%.0f %.0f" % (r[0]["median"]*1e6, r[1]["median"]*1e6))' "$1"; }
  read -r w_true_copy w_new < <(medians "$work/new.json")
  read -r w_true w_same < <(medians "$work/same.json")
fi

echo "== $1: board in $work ($(stat -f -c %T "$work"))"
printf '%-24s %10s %11s %7s %11s %7s\n' "one run" "/bin/true" "new caller" "ratio" "nothing new" "ratio"
printf '%-24s %10s %11s %7s %11s %7s\n' instructions "$i_true" "$i_new" "$(ratio "$i_new" "$i_true")" \
  "$i_same" "$(ratio "$i_same" "$i_true")"
if [ "$w_new" != - ]; then
  printf '%-24s %10s %11s %7s %11s %7s\n' "median wall time (us)" "$w_true" "$w_new" \
    "$(ratio "$w_new" "$w_true_copy")" "$w_same" "$(ratio "$w_same" "$w_true")"
fi
printf '%-24s %10s %11s %7s %11s\n' "system calls" "$s_true" "$s_new" "" "$s_same"
printf '%-24s %10s %11s %7s %11s\n' "peak resident (KiB)" "$m_true" "$m_new" "" "$m_same"
for kind in new same; do
  echo "system calls, $kind:"
  awk 'NR > 2 && $1 !~ /^-/ && $NF != "total" {printf " %s %s", $NF, $4} END {print ""}' "$work/sc-$kind.txt"
done
}

measure "built-in bulletins, no list" ''
measure "art= alone" 'art=../art/lastcall\r\n'
measure "built-in bulletins and lists" 'list=text/lastten\r\nhide=The Sysop\r\n'
measure "every template set" 'list=text/lastten\r\nhide=The Sysop\r\nart=../art/lastcall\r\nlistart=../art/lastten\r\nsauce=yes\r\n'
