#!/usr/bin/env bash
# CI: the InterBBS last callers through a real FTN network. Two boards, each
# with its BRISKOLE, sit on the two nodes of the FTN lab (a real tosser and
# mailer on localhost). Board A posts its caller, the lab scans, sends over
# binkp and tosses, and board B's InterBBS list names A's caller; then the
# other way. Each message must be exported once and the bases BRISKOLE wrote
# must read cleanly with the lab's independent JAM reader. Then a table of
# records as other boards post them, through the lab's gateway, and what
# BRISKOLE's list makes of each. Last, the board's post as a packet:
# dropped into node a's inbound and tossed there by the lab's tosser, sent
# on to node b, and what the tosser turns away (the PacketLab tests, each
# in a lab of its own with the tools fetched here).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

source .ci/need.bash
need_command cmake cmake
need_command ninja ninja-build
need_command g++ g++
need_file /usr/include/gtest/gtest.h libgtest-dev
need_command crashmail crashmail
command -v binkd >/dev/null || [ -x /usr/sbin/binkd ] || needed+=(binkd)
command -v qemu-aarch64 >/dev/null && command -v qemu-arm >/dev/null || needed+=(qemu-user)
need_command python3 python3
install_needed

lab_sh=""
for dir in "$(git rev-parse --show-toplevel 2>/dev/null || echo "$top")/../shared/ftn-lab" /work/shared/ftn-lab; do
  [ -x "$dir/lab.sh" ] || [ -f "$dir/lab.sh" ] && { lab_sh=$dir/lab.sh; break; }
done
[ -n "$lab_sh" ] || { echo "ftn: no FTN lab (../shared/ftn-lab) beside the repository" >&2; exit 1; }
jam_read=$(dirname "$lab_sh")/jam_read.py

echo "== build"
cmake -S . -B build-ftn -G Ninja -DBRISKOLE_TESTS=ON >/dev/null
cmake --build build-ftn --target briskole briskole_posix_tests >/dev/null
briskole=$top/build-ftn/briskole

work=$(mktemp -d)
lab=$work/lab
cleanup() {
  bash "$lab_sh" down "$lab" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

failed=0
check() {  # check WHAT COMMAND...: the command's exit status decides
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}

# A LASTON.DAT record: caller number, then name, location, speed and time
# as length-prefixed fields.
laston() {
  python3 - "$1" "$2" "$3" <<'PY'
import struct, sys
def pascal(text, size):
    b = text.encode("cp437")
    return bytes([len(b)]) + b + bytes(size - 1 - len(b))
name, location, out = sys.argv[1:]
record = struct.pack("<i", 42) + pascal(name, 37) + bytes(2) + pascal(location, 31) + pascal("33600", 6) + pascal("21:34", 9) + bytes(3)
open(out, "wb").write(record)
PY
}

# board DIR NAME NODE ADDRESS: a board whose BRISKOLE posts into and lists
# from NODE's echo area.
board() {
  mkdir -p "$1"
  printf '%s\r\nLASTON.DAT\r\nlastcall\r\nn\r\nilcarea=%s\r\nilcaddress=%s\r\nilcpost=yes\r\nilclist=ilc\r\nilccount=15\r\n' \
    "$2" "$lab/$3/msgbase/fsx_dat" "$4" > "$1/briskole.cfg"
}

run_board() {  # run_board DIR: a run of BRISKOLE there, which must succeed without a notice
  local out
  out=$(cd "$1" && "$briskole" </dev/null 2>&1 >/dev/null) || { echo "$1: briskole failed: $out"; return 1; }
  [ -z "$out" ] || { echo "$1: briskole said: $out"; return 1; }
}

# count_records NODE AREA TEXT: the messages of AREA at NODE whose text
# holds TEXT in rot47 (a caller's name as a record carries it), by the
# lab's reader.
count_records() {
  python3 - "$jam_read" "$lab/$1/msgbase/$2" "$3" <<'PY'
import glob, json, subprocess, sys
reader, base, user = sys.argv[1:]
if not glob.glob(base + ".[jJ][hH][rR]"):
    print(0)   # the tosser makes an area such as BAD only when it first needs it
    sys.exit()
listing = json.loads(subprocess.run(["python3", reader, "--json", base], check=True, capture_output=True).stdout)
rot = "".join(chr(0x21 + (ord(c) + 0x0E) % 0x5E) if 0x21 <= ord(c) <= 0x7E else c for c in user)
print(sum(1 for m in listing["messages"] if rot in m.get("text", "")))
PY
}

clean_base() {  # clean_base NODE: the lab's reader finds nothing wrong
  local problems
  problems=$(python3 "$jam_read" --check "$lab/$1/msgbase/fsx_dat" 2>&1 >/dev/null)
  [ -z "$problems" ] || { echo "$problems"; return 1; }
}

listed() {  # listed DIR TEXT: the board's InterBBS list shows TEXT
  grep -aqF -- "$2" "$1/ilc.asc"
}

echo "== the lab"
bash "$lab_sh" up "$lab"

a=$work/board-a
b=$work/board-b
board "$a" "Harbour Light" a 21:1/100
board "$b" "Quiet Modem" b 21:1/101
laston "Alice Anders" "Kiel, Germany" "$a/LASTON.DAT"
laston "Bob Brown" "Oslo, Norway" "$b/LASTON.DAT"

echo "== A posts, the network carries it to B"
check "A's run posts its caller" run_board "$a"
check "A's area holds A's caller once" test "$(count_records a fsx_dat 'Alice Anders')" = 1
bash "$lab_sh" run "$lab"
check "B's run posts B's caller and lists A's" run_board "$b"
check "B's list names A's caller" listed "$b" "Alice Anders"
check "B's list names A's board" listed "$b" "Harbour Light"

echo "== B's caller goes the other way"
bash "$lab_sh" run "$lab"
check "A's second run (same caller) posts nothing and lists B's caller" run_board "$a"
check "A's list names B's caller" listed "$a" "Bob Brown"
check "A's list still names A's own caller" listed "$a" "Alice Anders"

echo "== each message once"
bash "$lab_sh" run "$lab"   # a round with nothing new: nothing sent again
for n in a b; do
  check "node $n: Alice Anders once" test "$(count_records $n fsx_dat 'Alice Anders')" = 1
  check "node $n: Bob Brown once" test "$(count_records $n fsx_dat 'Bob Brown')" = 1
  check "node $n: no record in BAD" test "$(count_records $n bad 'Alice Anders')$(count_records $n bad 'Bob Brown')" = 00
  check "node $n: the area reads cleanly" clean_base $n
done

echo "== records as other boards post them"
rot47() { printf '%s' "$1" | tr '!-~' 'P-~!-O'; }
body() {  # body FILE LINE-END FIELD...: a record with that line end
  local file=$1 end=$2; shift 2
  { printf ">>> BEGIN$end"; for f in "$@"; do printf "%s$end" "$(rot47 "$f")"; done; printf ">>> END$end"; } > "$file"
}
future=$(date -d '+3 days' +%m/%d/%y)
# name | line end | fields after the user | in the list (the row's text, or "-" for not at all)
rows=(
  "Mo First|\r|Net Board|11/20/26|09:41p|Bergen|Linux|21:2/1|Mo First           Net Board         11/20/26 09:41p Bergen"
  "Day First|\n|Net Board|25/11/26|10:00p|Rome|Windows|21:2/1|Day First          Net Board         11/25/26 10:00p Rome"
  "Half Past|\r\n|Net Board|11/21/26|12:05a|Paris|Linux|21:2/1|Half Past          Net Board         11/21/26 12:05a Paris"
  "Full Clock|\r|Net Board|11/22/26|21:41|Lyon|Linux|21:2/1|Full Clock         Net Board         11/22/26 09:41p Lyon"
  "Future Fay|\r|Net Board|$future|09:00a|Tomorrowland|Linux|21:2/1|-"
  "Dup Dan|\r|Net Board|11/23/26|08:00p|Bonn|Linux|21:2/1|Dup Dan            Net Board         11/23/26 08:00p Bonn"
  "Dup Dan|\r|Net Board|23/11/26|20:00|Bonn|Linux|21:2/1|Dup Dan            Net Board         11/23/26 08:00p Bonn"
  "Bad Date|\r|Net Board|11/31/26|08:00p|Nowhere|Linux|21:2/1|-"
)
for row in "${rows[@]}"; do
  IFS='|' read -r user end f1 f2 f3 f4 f5 f6 _ <<< "$row"
  body "$work/post.txt" "$end" "$user" "$f1" "$f2" "$f3" "$f4" "$f5" "$f6"
  bash "$lab_sh" post "$lab" ibbslastcall ALL ibbslastcall-data "$work/post.txt" a >/dev/null
done
# Six fields only; and a good record whose message is then marked deleted.
{ printf '>>> BEGIN\r'; for f in "Six Sam" "Net Board" 11/24/26 07:00p Ulm Linux; do printf '%s\r' "$(rot47 "$f")"; done
  printf '>>> END\r'; } > "$work/post.txt"
bash "$lab_sh" post "$lab" ibbslastcall ALL ibbslastcall-data "$work/post.txt" a >/dev/null
body "$work/post.txt" '\r' "Gone Gil" "Net Board" 11/24/26 07:00p Ulm Linux 21:2/1
bash "$lab_sh" post "$lab" ibbslastcall ALL ibbslastcall-data "$work/post.txt" a >/dev/null
python3 - "$lab/a/msgbase/fsx_dat" <<'PY'
import struct, sys
base = sys.argv[1]
with open(base + ".jdx", "rb") as f:
    index = f.read()
offset = struct.unpack_from("<I", index, len(index) - 4)[0]   # the newest message's header
with open(base + ".jhr", "r+b") as f:
    f.seek(offset + 52); attribute = struct.unpack("<I", f.read(4))[0]
    f.seek(offset + 52); f.write(struct.pack("<I", attribute | 0x80000000))
    f.seek(12); active = struct.unpack("<I", f.read(4))[0]
    f.seek(12); f.write(struct.pack("<I", active - 1))
PY
check "A's run reads the posted records" run_board "$a"
for row in "${rows[@]}"; do
  IFS='|' read -r user _ _ _ _ _ _ _ shown <<< "$row"
  if [ "$shown" = - ]; then
    check "$user: not listed" bash -c '! grep -aqF -- "$1" "$2"' _ "$user" "$a/ilc.asc"
  else
    check "$user: listed as \"$shown\"" listed "$a" "$shown"
  fi
done
check "Dup Dan: listed once" test "$(grep -acF 'Dup Dan' "$a/ilc.asc")" = 1
check "Six Sam (six fields): not listed" bash -c '! grep -aqF "Six Sam" "$1"' _ "$a/ilc.asc"
check "Gone Gil (deleted): not listed" bash -c '! grep -aqF "Gone Gil" "$1"' _ "$a/ilc.asc"

echo "== the post as a packet"
check "the packet tests through the lab" env BRISKOLE_FTN_LAB=1 LAB_TOOLS_ROOT="$lab/tools" \
  "$top/build-ftn/briskole_posix_tests" --gtest_filter='PacketLab.*' --gtest_brief=1

if [ $failed -ne 0 ]; then
  echo "== A's InterBBS list:"; cat "$a/ilc.asc"
  echo "ftn: FAILED"
  exit 1
fi
echo "ftn: all passed"
