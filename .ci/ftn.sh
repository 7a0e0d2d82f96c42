#!/usr/bin/env bash
# CI: the InterBBS last callers through a real FTN network. Two boards, each
# with its BRISKOLE, sit on the two nodes of the FTN lab (a real tosser and
# mailer on localhost). Board A posts its caller, the lab scans, sends over
# binkp and tosses, and board B's InterBBS list names A's caller; then the
# other way. Each message must be exported once and the bases BRISKOLE wrote
# must read cleanly with the lab's independent JAM reader. Then A posts as
# a point of node a through its tosser: A's run drops the packet into node
# a's inbound, the tosser tosses it into node a's area, binkd carries it,
# and B's InterBBS list and board directory name A's caller and board.
# Then a table of records as other boards post them, through the lab's
# gateway, and what BRISKOLE's list makes of each; three callers that one
# run of a board takes in, each a packet carried once. Last, the packet's
# bytes: dropped into node a's inbound and tossed there by the lab's
# tosser, sent on to node b, what the tosser turns away, and runs of one
# board within one second, each caller tossed once (the PacketLab tests,
# each in a lab of its own with the tools fetched here).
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

run_board() {  # run_board DIR [NOTICE]: a run of BRISKOLE there, which must succeed with that notice or none
  local out
  out=$(cd "$1" && "$briskole" </dev/null 2>&1 >/dev/null) || { echo "$1: briskole failed: $out"; return 1; }
  [ "$out" = "${2:-}" ] || { echo "$1: briskole said: $out"; return 1; }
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

echo "== A's next caller as a packet, through node a's tosser"
# A becomes a point of node a (21:1/100.1) that posts through node a's
# tosser: its packets go into node a's inbound, with the password the
# tosser knows it by, and the tosser puts them into the area. B keeps a
# board directory of the network.
sed -i -e 's|^NODE 21:1/101 "" "secret"$|&\nNODE 21:1/100.1 "" "pktpw"|' -e 's|^EXPORT 21:1/101$|& 21:1/100.1|' \
  -e 's|^CHECKSEENBY$|&\nCHECKPKTDEST|' "$lab/a/crashmail.prefs"
printf '%s\r\nLASTON.DAT\r\nlastcall\r\nn\r\nilcarea=%s\r\nilcaddress=21:1/100.1\r\nilcpost=yes\r\nilclist=ilc\r\nilccount=15\r\nilcpkt=%s\r\nilcpktto=21:1/100\r\nilcpktpassword=pktpw\r\nilcpkttag=FSX_DAT\r\n' \
  "Harbour Light" "$lab/a/msgbase/fsx_dat" "$lab/a/inbound" > "$a/briskole.cfg"
printf 'ilcboards=boards\r\n' >> "$b/briskole.cfg"
laston "Carol Crane" "Graz, Austria" "$a/LASTON.DAT"
check "A's run drops its caller as a packet" run_board "$a"
check "the packet waits in node a's inbound" bash -c 'ls "$1"/*.pkt >/dev/null' _ "$lab/a/inbound"
check "A's run wrote nothing into the area" test "$(count_records a fsx_dat 'Carol Crane')" = 0
check "A's list shows its caller already" listed "$a" "Carol Crane"
bash "$lab_sh" cm "$lab" a TOSS >/dev/null
check "node a's tosser put A's caller into the area once" test "$(count_records a fsx_dat 'Carol Crane')" = 1
check "node a's inbound is empty" test -z "$(ls -A "$lab/a/inbound")"
bash "$lab_sh" run "$lab"
check "node b: Carol Crane once" test "$(count_records b fsx_dat 'Carol Crane')" = 1
check "B's run lists the network" run_board "$b"
check "B's list names A's caller" listed "$b" "Carol Crane"
check "B's board directory names A's board as the point" \
  grep -aqF "$(printf '%-20s %-15s %-11s' 'Harbour Light' 21:1/100.1 Linux)" "$b/boards.asc"
check "B's board directory names A's board as the node" \
  grep -aqF "$(printf '%-20s %-15s %-11s' 'Harbour Light' 21:1/100 Linux)" "$b/boards.asc"
check "B's board directory names B's own board" grep -aqF "$(printf '%-20s %-15s' 'Quiet Modem' 21:1/101)" "$b/boards.asc"
check "A's second run (same caller) drops nothing" run_board "$a"
check "node a's inbound is still empty" test -z "$(ls -A "$lab/a/inbound")"
for n in a b; do check "node $n: the area reads cleanly" clean_base $n; done

echo "== records as other boards post them"
rot47() { printf '%s' "$1" | tr '!-~' 'P-~!-O'; }
body() {  # body FILE LINE-END FIELD...: a record with that line end
  local file=$1 end=$2; shift 2
  { printf ">>> BEGIN$end"; for f in "$@"; do printf "%s$end" "$(rot47 "$f")"; done; printf ">>> END$end"; } > "$file"
}
post() {  # post [FROM SUBJECT]: the record in $work/post.txt posted at node a
  bash "$lab_sh" post "$lab" "${1:-ibbslastcall}" ALL "${2:-ibbslastcall-data}" "$work/post.txt" a >/dev/null
}
post_record() {  # post_record FIELD...: a record of the seven fields, CR line ends, posted at node a
  body "$work/post.txt" '\r' "$@"
  post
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
  post
done
# Six fields only; and a good record whose message is then marked deleted.
{ printf '>>> BEGIN\r'; for f in "Six Sam" "Net Board" 11/24/26 07:00p Ulm Linux; do printf '%s\r' "$(rot47 "$f")"; done
  printf '>>> END\r'; } > "$work/post.txt"
post
post_record "Gone Gil" "Net Board" 11/24/26 07:00p Ulm Linux 21:2/1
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
check "A's run reads the posted records, and says what it skipped" run_board "$a" \
  "briskole: $lab/a/msgbase/fsx_dat: skipped 3 InterBBS messages: 2 unreadable, 1 dated ahead"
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

# The newest message of node a's area as a poster would have written it:
# its DateWritten, the poster's wall clock ("YYYY-MM-DD HH:MM", or 0 for
# none).
set_written() {
  python3 - "$lab/a/msgbase/fsx_dat" "$1" <<'PY'
import calendar, struct, sys, time
base, written = sys.argv[1:]
seconds = 0 if written == "0" else calendar.timegm(time.strptime(written, "%Y-%m-%d %H:%M"))
with open(base + ".jdx", "rb") as f:
    index = f.read()
offset = struct.unpack_from("<I", index, len(index) - 4)[0]
with open(base + ".jhr", "r+b") as f:
    f.seek(offset + 36); f.write(struct.pack("<I", seconds))
PY
}
named_body() {  # named_body FILE NAMES VALUES: a record of the named form
  { printf 'BEGIN\r'; printf '%s\r' "$(rot47 "$2")" "$(rot47 "$3")"; printf 'END\r'; } > "$1"
}
row() { printf '%-18s %-17s %s %s %s' "$@"; }   # row USER BBS DATE TIME FROM: as the list shows it

echo "== dates and forms as other boards write them"
epoch() { date -u -d "$1" +%s; }   # the lab's boards keep UTC
# user | fields after the user (seven-line form) | DateWritten | the row listed
dated=(
  "Dee Early|Net Board|03/12/26|09:00p|Bergen|Linux|21:5/5|2026-12-03 21:05|12/03/26|09:00p|Bergen"
  "Mo Early|Net Board|12/04/26|10:00p|Bergen|Linux|21:5/6|2026-12-04 22:05|12/04/26|10:00p|Bergen"
  "Dee Late|Net Board|17/12/26|21:00|Bergen|Linux|21:5/5|2026-12-17 21:05|12/17/26|09:00p|Bergen"
  "Mo Late|Net Board|12/18/26|09:30p|Bergen|Linux|21:5/6|2026-12-18 21:35|12/18/26|09:30p|Bergen"
  "Yan Four|Net Board|05.12.2026|20:15:30|Turku|Linux|21:5/7|2026-12-05 20:20|12/05/26|08:15p|Turku"
  "Mo Four|Net Board|12/06/2026|07:30a|Turku|Linux|21:5/7|2026-12-06 07:35|12/06/26|07:30a|Turku"
  "Ida Iso|Net Board|2026-12-07|23:59:59|Turku|Linux|21:5/7|2026-12-07 23:59|12/07/26|11:59p|Turku"
  "Dash Dan|Net Board|12-08-26|1:05a|Turku|Linux|21:5/7|2026-12-08 01:10|12/08/26|01:05a|Turku"
  "Zed Zero|Net Board|04/12/26|06:00p|Bergen|Linux|21:5/5|0|12/04/26|06:00p|Bergen"
)
for r in "${dated[@]}"; do
  IFS='|' read -r user f1 f2 f3 f4 f5 f6 written _ <<< "$r"
  post_record "$user" "$f1" "$f2" "$f3" "$f4" "$f5" "$f6"
  set_written "$written"
done
# The named form, from the other module's sender and subject: fields by
# their names, in any order, with extra ones.
named_body "$work/post.txt" "epoch|alias|city|country|client|door|bbs|url|system" \
  "$(epoch '2026-12-09 19:45')|Nia Named|Tampere|Finland|Telnet|lastcallers|Far Board|bbs.example|BSD"
post IBBSLastCall IBBSLastCall-Data
named_body "$work/post.txt" "bbs|system|alias|epoch|country|city" \
  "Far Board|BSD|Ola Order|$(epoch '2026-12-10 06:10')|Finland|Oulu"
post IBBSLastCall IBBSLastCall-Data
# One call sent in both forms.
post_record "Twin Tom" "Far Board" 12/11/26 08:00p Oulu BSD 21:5/8
set_written "2026-12-11 20:01"
named_body "$work/post.txt" "epoch|alias|city|country|bbs|system" \
  "$(epoch '2026-12-11 20:00')|Twin Tom|Oulu|Finland|Far Board|BSD"
post IBBSLastCall IBBSLastCall-Data
check "A's run reads both forms" run_board "$a" \
  "briskole: $lab/a/msgbase/fsx_dat: skipped 3 InterBBS messages: 2 unreadable, 1 dated ahead"
for r in "${dated[@]}"; do
  IFS='|' read -r user _ _ _ _ _ f6 _ date time from <<< "$r"
  shown=$(row "$user" "Net Board" "$date" "$time" "$from")
  check "$user: listed as \"$shown\"" listed "$a" "$shown"
done
for shown in "$(row "Nia Named" "Far Board" 12/09/26 07:45p "Tampere, Fin")" \
             "$(row "Ola Order" "Far Board" 12/10/26 06:10a "Oulu, Finlan")" \
             "$(row "Twin Tom" "Far Board" 12/11/26 08:00p "Oulu")"; do
  check "listed as \"$shown\"" listed "$a" "$shown"
done
check "Twin Tom (both forms): listed once" test "$(grep -acF 'Twin Tom' "$a/ilc.asc")" = 1

echo "== hostile messages, through the tosser and the mailer"
# jam_append FILE SIZE: a local message of SIZE bytes of FILE's record
# padded with blanks, from ibbslastcall, appended to node a's area as a
# BBS writes one (the lab's gateway takes 20,000 bytes at most).
jam_append() {
  python3 - "$lab/a/msgbase/fsx_dat" "$1" "$2" <<'PY'
import os, struct, sys, time, zlib
base, body, size = sys.argv[1], open(sys.argv[2], "rb").read(), int(sys.argv[3])
text = body + b" " * (size - len(body))
crc = lambda s: zlib.crc32(s.lower()) ^ 0xFFFFFFFF
with open(base + ".jhr", "r+b") as jhr, open(base + ".jdt", "ab") as jdt, open(base + ".jdx", "ab") as jdx:
    head = bytearray(jhr.read(1024))
    msgnum = struct.unpack_from("<I", head, 20)[0] + jdx.tell() // 8
    msgid = b"21:1/100 %08x" % (0x70000000 + msgnum)
    subfields = b"".join(struct.pack("<HHI", i, 0, len(d)) + d for i, d in
                         ((0, b"21:1/100"), (2, b"ibbslastcall"), (3, b"ALL"), (6, b"ibbslastcall-data"), (4, msgid)))
    offset = jhr.seek(0, 2)
    header = struct.pack("<4sHHIIIIIIIIIIIIIIIII", b"JAM\0", 1, 0, len(subfields), 0, crc(msgid), 0xFFFFFFFF,
                         0, 0, 0, int(time.time()), 0, 0, msgnum, 0x01000001, 0, jdt.tell(), len(text), 0xFFFFFFFF, 0)
    jdt.write(text); jhr.write(header + subfields); jdx.write(struct.pack("<II", crc(b"ALL"), offset))
    struct.pack_into("<II", head, 8, struct.unpack_from("<I", head, 8)[0] + 1, struct.unpack_from("<I", head, 12)[0] + 1)
    jhr.seek(0); jhr.write(head)
PY
}
# Good calls first, then what tries the reader, all newer on the clock.
for time in 08:00p 08:01p 08:02p 08:03p 08:04p; do
  post_record "Good Gail" "Good Board" 12/30/26 "$time" Bonn Linux 21:6/1
done
body "$work/post.txt" '\r' "Big Ben" "Bad Board" 12/31/26 09:00p Rome DOS 21:6/2
jam_append "$work/post.txt" $((4 * 1024 * 1024 + 1))
for i in $(seq 65); do jam_append "$work/post.txt" $((64 * 1024)); done
body "$work/post.txt" '\r' "$(printf 'L%.0s' $(seq 100000))" "Bad Board" 12/31/26 09:00p Rome DOS 21:6/2
jam_append "$work/post.txt" 0
post_record "$(printf 'W%.0s' $(seq 200))" "Bad Board" 12/31/26 09:00p Rome DOS 21:6/2
codes='@HANGUP@`4%CL|04'
minute=0
for field in 0 1 2 3 4 5 6; do
  f=("Coded Cy" "Bad Board" 12/31/26 "09:0${minute}p" Rome DOS 21:6/2)
  f[$field]+=$codes
  minute=$((minute + 1))
  post_record "${f[@]}"
done
post_record "Far Fred" "Bad Board" "$future" 09:00p Rome DOS 21:6/2
post_record "No Date" "Bad Board" 31/31/26 09:00p Rome DOS 21:6/2
bash "$lab_sh" run "$lab"
# Board C reads node b's area with the sysop's template, whose codes have
# no width.
c=$work/board-c
mkdir -p "$c/art"
printf 'Quiet Modem\r\nLASTON.DAT\r\nlastcall\r\nn\r\nilcarea=%s\r\nilclist=ilc\r\nilccount=15\r\nilcart=art/ilc\r\n' \
  "$lab/b/msgbase/fsx_dat" > "$c/briskole.cfg"
printf '@USER@|@BBSNAME@|@DATE@|@TIME@|@FROM@|@SYSTEM@|@ADDRESS@\r\n' > "$c/art/ilc.mid.asc"
laston "Carl Clark" "Bern" "$c/LASTON.DAT"
# At node b, A's records of the tables above come too: 2 of them
# unreadable and 1 ahead.
check "C's run says what it skipped" run_board "$c" \
  "briskole: $lab/b/msgbase/fsx_dat: skipped 75 InterBBS messages: 67 too large, 6 unreadable, 2 dated ahead"
for time in 08:00p 08:01p 08:02p 08:03p 08:04p; do
  check "Good Gail at $time: listed" listed "$c" "Good Gail|Good Board|12/30/26|$time|Bonn|Linux|21:6/1"
done
check "the codes in each field: listed harmless" test "$(grep -acF '?HANGUP??4?CL?04' "$c/ilc.asc")" = 5
check "no @ of a remote text in any list" bash -c '! grep -aqF "@HANGUP@" "$1"/ilc.*' _ "$c"
for form in rip ans asc; do
  check "C's ilc.$form under 16 KiB" test "$(stat -c %s "$c/ilc.$form")" -lt 16384
done
check "Big Ben, 65 times 64 KiB and the long fields: not listed" bash -c '! grep -aqE "Big Ben|LLLL|WWWW" "$1/ilc.asc"' _ "$c"
check "node b: the area reads cleanly" clean_base b

echo "== three callers between two of A's runs, each carried once"
for caller in "Carol Chen" "Dave Dunn" "Erin Ek"; do
  laston "$caller" "Bonn, Germany" "$work/record"
  cat "$work/record" "$a/LASTON.DAT" > "$work/laston" && mv "$work/laston" "$a/LASTON.DAT"
done
# The areas hold the hostile messages by now: the runs' notices of them
# are not what is checked here.
runs() { (cd "$1" && "$briskole" </dev/null >/dev/null 2>&1); }
# A posts as packets by now: one a caller, tossed at node a.
check "A's run drops the three" runs "$a"
check "three packets wait in node a's inbound" test "$(ls "$lab/a/inbound" | grep -c '\.pkt$')" = 3
bash "$lab_sh" cm "$lab" a TOSS >/dev/null
bash "$lab_sh" run "$lab"
check "B's run lists them" runs "$b"
for caller in "Carol Chen" "Dave Dunn" "Erin Ek"; do
  check "node a: $caller once" test "$(count_records a fsx_dat "$caller")" = 1
  check "node b: $caller once" test "$(count_records b fsx_dat "$caller")" = 1
  check "B's list names $caller" listed "$b" "$caller"
done
check "node b: Alice Anders and Carol Crane still once" \
  test "$(count_records b fsx_dat 'Alice Anders')$(count_records b fsx_dat 'Carol Crane')" = 11

echo "== the post as a packet"
check "the packet tests through the lab" env BRISKOLE_FTN_LAB=1 LAB_TOOLS_ROOT="$lab/tools" \
  "$top/build-ftn/briskole_posix_tests" --gtest_filter='PacketLab.*' --gtest_brief=1

if [ $failed -ne 0 ]; then
  echo "== A's InterBBS list:"; cat "$a/ilc.asc"
  echo "== B's board directory:"; cat "$b/boards.asc"
  [ -f "${c:-}/ilc.asc" ] && { echo "== C's InterBBS list:"; cat "$c/ilc.asc"; }
  echo "ftn: FAILED"
  exit 1
fi
echo "ftn: all passed"
