#!/usr/bin/env bash
# The committed last-callers files and histories are what examples/make-laston
# makes for the values given here, and make-laston refuses values that do not
# fit. With --write the histories are made anew in place instead.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
make_laston=$top/examples/make-laston
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check() {
  local file=$1
  shift
  if ! cmp "$top/$file" <("$make_laston" "$@"); then
    echo "FAIL: $file is not what make-laston $* makes"
    failed=1
  fi
}

# The example board: the defaults.
check examples/board/LASTON.DAT
# Bytes 80h-FFh in every text, a negative caller number, new-user flag FF00h.
check tests/golden/high-bytes/LASTON.DAT \
  --number -1234567 \
  --name '\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90 \x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F\xA0\xA1' \
  --location '\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF\xB0, \xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD' \
  --speed '9600\xE0' \
  --time '\xC4\xCD\xDB\xE1\xEA\xF0\xFE\xFF' \
  --new-user -256

# The example board's history, oldest first: a dozen callers, two of them
# the sysop (hidden by BRISKOLE.CFG), the newest the caller of LASTON.DAT.
example_history() {
  local his=$1
  rm -f "$his"
  "$make_laston" -a "$his" --number 12334 --name 'MARY SMITH' --location 'Ottawa, ON' --speed 2400 \
    --time 18:02 --new-user 0
  "$make_laston" -a "$his" --number 12335 --name 'THE SYSOP' --location 'Local' --speed Local \
    --time 18:20 --new-user 0
  "$make_laston" -a "$his" --number 12336 --name 'J\x99RG M\x9ALLER' --location 'Z\x81rich, Schweiz' \
    --speed 14400 --time 18:45 --new-user 1
  "$make_laston" -a "$his" --number 12337 --name 'Fran\x87ois B\x82langer' --location 'Montr\x82al, Qu\x82bec' \
    --speed 28800 --time 19:03 --new-user 0
  "$make_laston" -a "$his" --number 12338 --name 'ALEXANDRA KONSTANTINOPOULOU-PETRIDOU' \
    --location 'Llanfairpwllgwyngyll, Wales UK' --speed 9600 --time 19:30 --new-user 1
  "$make_laston" -a "$his" --number 12339 --name 'X' --location '' --speed 300 --time 19:41 --new-user 0
  "$make_laston" -a "$his" --number 12340 --name '\x8FSA LINDSTR\x99M' --location 'Malm\x94, Sverige' \
    --speed 16800 --time 20:05 --new-user 1
  "$make_laston" -a "$his" --number 12341 --name 'The Sysop' --location 'Local' --speed Local \
    --time 20:30 --new-user 0
  "$make_laston" -a "$his" --number 12342 --name '\xB0\xB1\xB2 ELITE \xB2\xB1\xB0' --location 'The Matrix' \
    --speed 33600 --time 20:44 --new-user 0
  "$make_laston" -a "$his" --number 12343 --name 'Jos\x82 N\xA3\xA4ez' --location 'M\xA0laga, Espa\xA4a' \
    --speed 57600 --time 21:02 --new-user 1
  "$make_laston" -a "$his" --number 12344 --name 'Dr. \xA8Qui\x90n?' --location '\xAB\xBB Nowhere \xAB\xBB' \
    --speed 38400 --time 21:15 --new-user 0
  "$make_laston" -a "$his"
}

# \xHH for each of the $2 bytes from value $1 on, upwards ($3 = 1) or
# downwards ($3 = -1), modulo 256.
byte_run() {
  local i out=
  for ((i = 0; i < $2; i++)); do printf -v out '%s\\x%02X' "$out" $((($1 + $3 * i + 256) % 256)); done
  printf '%s' "$out"
}

# A hostile history: a plain oldest caller, beyond a count of 15, then
# fifteen whose texts between them hold every byte 00h-FFh, BBS codes and
# RIPscrip's | \ and !, each text as long as the record allows, with
# numbers at and beyond the masks.
hostile_history() {
  local his=$1 k
  local numbers=(-2147483648 2147483647 0 -1 1234567 999999 -99999 10000000 42 7 100000 -5 123456789 65535 1)
  local speeds=('-1E30' '&HFFF' '99999' '-9999' '\x00\x01\x02\x1A\x1B' '|\\!%C' '1E5 x' '&O777' ' 28.8' '%PA%P'
    '\xFF\xFE\xFD\xFC\xFB' '00000' '-0.45' '2400.' '+300!')
  local times=('%PA\x1B[2J|' '\\|!%CL%P' '12:34:56' '\x00\x00\x00\x00\x00\x00\x00\x00' '!|1K|*|#'
    '%CL%CL%C' '\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF' '23:59:59' '\x0D\x0A\x0D\x0A\x0D\x0A\x0D\x0A' '|#|#|#|#'
    '\\\\\\\\\\\\\\\\' '%%%%%%%%' '\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F' '\x1B[5m\x1B[0m' '!!!!!!!!')
  local new_users=(1 0 -1 32767 -32768 256 -256 2 0 1 0 1 0 1 0)
  rm -f "$his"
  "$make_laston" -a "$his" --number 1 --name 'THE FIRST CALLER' --location 'Nowhere' --speed 300 --time 00:00
  for ((k = 0; k < 15; k++)); do
    "$make_laston" -a "$his" --number "${numbers[k]}" \
      --name "$(byte_run $((16 * k)) 16 1)|\\!%CL%PA\x1B[2J|@0K6Y|" \
      --location "$(byte_run $((255 - 16 * k)) 16 -1)%PA|c0F\\!|#|#!" \
      --speed "${speeds[k]}" --time "${times[k]}" --new-user "${new_users[k]}"
  done
}

# A board whose sysop names its speeds: callers of text speeds, a speed in
# another case, one without a label, and the newest, of LASTON.DAT.
labels_history() {
  local his=$1
  rm -f "$his"
  "$make_laston" -a "$his" --number 1001 --name 'ALICE SSH' --location 'Oslo' --speed SSH --time 18:02 --new-user 0
  "$make_laston" -a "$his" --number 1002 --name 'BOB TELNET' --location 'Kiel' --speed telnt --time 18:20
  "$make_laston" -a "$his" --number 1003 --name 'CAROL MODEM' --location 'Bonn' --speed 14400 --time 18:45 \
    --new-user 0
  "$make_laston" -a "$his" --number 1004 --name 'THE SYSOP' --location 'Local' --speed Local --time 19:03 \
    --new-user 0
  "$make_laston" -a "$his" --number 1005 --name 'EVE TELNET' --location 'Pisa' --speed 38400 --time 19:30
  labels_laston >> "$his"
}
labels_laston() {
  "$make_laston" --number 1006 --name 'FRANK SECURE' --location 'Rome' --speed 2400 --time 19:41 --new-user 0
}

if [ "${1:-}" = --write ]; then
  example_history "$top/examples/board/briskole.his"
  hostile_history "$top/tests/golden/hostile/briskole.his"
  labels_history "$top/tests/golden/speed-labels/briskole.his"
  labels_laston > "$top/tests/golden/speed-labels/LASTON.DAT"
  exit 0
fi
example_history "$work/example.his"
if ! cmp "$top/examples/board/briskole.his" "$work/example.his"; then
  echo "FAIL: examples/board/briskole.his is not what make-laston makes"
  failed=1
fi
if ! cmp -s <(tail -c 92 "$top/examples/board/briskole.his") \
  "$top/examples/board/LASTON.DAT"; then
  echo "FAIL: the example history's newest caller is not the caller of examples/board/LASTON.DAT"
  failed=1
fi
hostile_history "$work/hostile.his"
if ! cmp "$top/tests/golden/hostile/briskole.his" "$work/hostile.his"; then
  echo "FAIL: tests/golden/hostile/briskole.his is not what make-laston makes"
  failed=1
fi
labels_history "$work/labels.his"
if ! cmp "$top/tests/golden/speed-labels/briskole.his" "$work/labels.his" ||
  ! cmp "$top/tests/golden/speed-labels/LASTON.DAT" <(labels_laston); then
  echo "FAIL: tests/golden/speed-labels is not what make-laston makes"
  failed=1
fi
# -a adds to the end of a file and makes it when missing.
"$make_laston" -a "$work/two.his" --number 1
"$make_laston" -a "$work/two.his" --number 2
if ! cmp -s "$work/two.his" <("$make_laston" --number 1; "$make_laston" --number 2); then
  echo "FAIL: make-laston -a does not add the record to the end of the file"
  failed=1
fi

# -p puts the record first, makes the file when missing and keeps the
# newest 100 records: a day of calls as the BBS writes them.
for ((n = 1; n <= 101; n++)); do "$make_laston" -p "$work/day.dat" --number "$n"; done
for ((n = 101; n >= 2; n--)); do "$make_laston" --number "$n"; done > "$work/day.want"
if ! cmp -s "$work/day.dat" "$work/day.want"; then
  echo "FAIL: make-laston -p does not keep the newest 100 records, newest first"
  failed=1
fi
if [ -n "$(find "$work" -name '.make-laston.*')" ]; then
  echo "FAIL: make-laston -p left a temporary file"
  failed=1
fi

refuses() {
  local why=$1
  shift
  if "$make_laston" "$@" > /dev/null 2>&1; then
    echo "FAIL: make-laston $* should fail: $why"
    failed=1
  fi
}

refuses "name of 37 bytes" --name "$(printf '%37s' '')"
refuses "time of 9 bytes" --time '\x01\x02\x03\x04\x05\x06\x07\x08\x09'
refuses "number above 32 bits" --number 2147483648
refuses "number below 32 bits" --number -2147483649
refuses "new-user flag above 16 bits" --new-user 32768
refuses "number not a number" --number 12a
refuses "option without a value" --name
refuses "unknown option" --colour red

exit $failed
